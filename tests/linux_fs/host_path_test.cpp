// HostFileSystem::HostPath on what only a host has: long names behind their aliases, links
// inside the drive, a drive whose folder is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "file_system/file_system_queries.h"
#include "linux_fs/host_file_system.h"
#include "linux_fs/temp_tree.h"

namespace marvoc {
namespace {

TEST(HostPath, AliasesAndLinksGiveTheHostsOwnNames) {
  TempTree tree;
  tree.Write("c/Legend Games/Legend of Zelda, The (USA).nes", "z");
  tree.Write("c/roms/game.nes", "g");
  ASSERT_EQ(::symlink("roms", tree.Path("c/short").c_str()), 0);
  HostFileSystem fs(FakeEnvironment({{"MARVOC_DRIVE_C", tree.Path("c")},
                                     {"MARVOC_DRIVE_D", tree.Path("gone")}}),
                    tree.root());
  const std::string c = tree.Path("c");
  struct Case {
    const char* full_name;
    FsOutcome outcome;
    std::string host_path;
  };
  const Case cases[] = {
      {"C:\\LEGEND~1\\LEGEND~1.NES", FsOutcome::kOk,
       c + "/Legend Games/Legend of Zelda, The (USA).nes"},
      {"C:\\LEGEND~1\\NEW.NES", FsOutcome::kFileNotFound, c + "/Legend Games/NEW.NES"},
      // A link is named as it is, not as the place it leads to.
      {"C:\\SHORT\\GAME.NES", FsOutcome::kOk, c + "/short/game.nes"},
      {"C:\\ROMS\\NOPE\\GAME.NES", FsOutcome::kPathNotFound, c + "/roms/NOPE/GAME.NES"},
      // The folder the variable names, which is no directory.
      {"D:\\GAME.NES", FsOutcome::kNoSuchDrive, tree.Path("gone")},
  };
  for (const Case& test : cases) {
    std::string host_path;
    EXPECT_EQ(fs.HostPath(test.full_name, host_path), test.outcome) << test.full_name;
    EXPECT_EQ(host_path, test.host_path) << test.full_name;
  }
}

}  // namespace
}  // namespace marvoc
