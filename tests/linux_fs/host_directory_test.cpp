#include "linux_fs/host_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "linux_fs/short_names.h"
#include "linux_fs/temp_tree.h"
#include "posix/open_descriptors.h"

namespace marvoc {
namespace {

// What a directory read gives for names of every length up to the host's longest: each host
// name whole, usable as a C string, in byte order, with the short name the alias rules give;
// reading again gives the new contents in the same object.
TEST(HostDirectory, ReadsEveryNameWholeInByteOrder) {
  TempTree tree;
  std::vector<std::string> names = {"b.nes",           "B.NES", ".hidden",
                                    "caf\xC3\xA9.nes", "x",     std::string(255, 'L')};
  for (int length = 1; length <= 64; ++length) {
    names.push_back("Long name " + std::string(static_cast<std::size_t>(length), 'n') + ".nes");
  }
  for (const std::string& name : names) tree.Write("d/" + name, "");
  DriveWalk walk;
  ASSERT_EQ(walk.Start(tree.Path("d")), 0);

  HostDirectory directory;
  ASSERT_EQ(directory.Read(walk), FsOutcome::kOk);
  std::sort(names.begin(), names.end());
  const std::vector<std::string> short_names = AssignShortNames(names);
  ASSERT_EQ(directory.entries().size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const HostEntry& entry = directory.entries()[i];
    EXPECT_EQ(entry.host_name.view(), names[i]);
    EXPECT_EQ(std::strlen(entry.host_name.c_str()), names[i].size()) << names[i];
    EXPECT_EQ(entry.short_name, short_names[i]) << names[i];
    const bool hidden = (directory.Attributes(entry, false) & attribute::kHidden) != 0;
    EXPECT_EQ(hidden, names[i][0] == '.') << names[i];
  }
  ASSERT_NE(directory.Find("B.NES"), nullptr);
  EXPECT_EQ(directory.Find("B.NES")->host_name.view(), "B.NES");

  tree.Write("d/new.nes", "");
  ASSERT_EQ(directory.Read(walk), FsOutcome::kOk);
  ASSERT_EQ(directory.entries().size(), names.size() + 1);
  const HostEntry* added = directory.Find("NEW.NES");
  ASSERT_NE(added, nullptr);
  EXPECT_STREQ(added->host_name.c_str(), "new.nes");
  EXPECT_EQ(directory.entries().back().host_name.view(), "x");
}

// A directory holds the descriptors of the directory it read last: a read gives those of the
// one before back, and the directory's end closes them.
TEST(HostDirectory, GivesBackWhatItHeld) {
  TempTree tree;
  tree.Write("d/a.nes", "");
  tree.Write("e/b.nes", "");
  DriveWalk in_d;
  DriveWalk in_e;
  ASSERT_EQ(in_d.Start(tree.root()), 0);
  ASSERT_EQ(in_d.Enter("d"), 0);
  ASSERT_EQ(in_e.Start(tree.root()), 0);
  ASSERT_EQ(in_e.Enter("e"), 0);
  const int before = posix::OpenDescriptors();
  ASSERT_GT(before, 0);
  {
    HostDirectory directory;
    ASSERT_EQ(directory.Read(in_d), FsOutcome::kOk);
    const int holding = posix::OpenDescriptors();
    EXPECT_GT(holding, before);
    ASSERT_EQ(directory.Read(in_e), FsOutcome::kOk);
    EXPECT_EQ(posix::OpenDescriptors(), holding) << "after reading another directory";
    ASSERT_EQ(directory.Read(in_d), FsOutcome::kOk);
    EXPECT_EQ(posix::OpenDescriptors(), holding) << "after reading the first again";
  }
  EXPECT_EQ(posix::OpenDescriptors(), before) << "after the directory's end";
}

}  // namespace
}  // namespace marvoc
