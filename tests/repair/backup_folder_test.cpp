/*
 * Checks how backup folders are named, created and divided among the paths of a run. RelativePath
 * is tested on text alone, while the other tests call Open in a temporary tree and compare what is
 * then on disk. Open returns its problem as text, empty on success, and runs before path or
 * PlaceFor is asked.
 */
#include "repair/backup_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux_fs/temp_tree.h"
#include "repair/repair_files.h"

namespace marvoc::repair {
namespace {

TEST(BackupFolder, EachImageKeepsItsPathBelowItsPath) {
  // A root that is the image itself gives just the file name. A match must end at a folder
  // boundary: romsx/b.nes starts with roms but does not lie below it, so the result is empty.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"roms", "roms/a/b.nes", "a/b.nes"}, {"roms/", "roms/a/b.nes", "a/b.nes"},
      {"roms//", "roms//b.nes", "b.nes"},  {"/srv/roms", "/srv/roms/x.nes", "x.nes"},
      {"one.nes", "one.nes", "one.nes"},   {"dir/one.nes", "dir/one.nes", "one.nes"},
      {"roms", "romsx/b.nes", ""},         {"/", "/b.nes", "b.nes"},
  };
  for (const auto& [root, image, relative] : cases) {
    SCOPED_TRACE(root + " " + image);
    EXPECT_EQ(RelativePath(root, image), relative);
  }
}

// Runs `body` with the tree's root as the current directory.
template <typename Body>
void InFolder(const std::string& folder, Body body) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  // A failed ASSERT in the lambda returns from the lambda alone, so the old directory is still
  // restored.
  body();
  ASSERT_EQ(chdir(here), 0);
}

TEST(BackupFolder, ANewFolderHereIsMadeOnlyWhenAskedForAndNeverReused) {
  TempTree tree;
  InFolder(tree.root(), [&] {
    BackupFolder first("", {"roms"});
    EXPECT_TRUE(testing::Entries(".").empty());  // nothing made before the first write
    ASSERT_EQ(first.Open(), "");
    BackupFolder second("", {"roms"});
    ASSERT_EQ(second.Open(), "");
    EXPECT_EQ(first.path().rfind("marvoc-backup-", 0), 0u) << first.path();
    EXPECT_EQ(first.path().size(), std::string("marvoc-backup-20261231-235959").size());
    // Within the same second the second run's folder gets a number.
    if (second.path().size() == first.path().size()) {
      // Equal lengths mean the clock moved on between the two Opens, so the times in the names
      // differ.
      EXPECT_NE(second.path(), first.path());
    } else {
      EXPECT_EQ(second.path(), first.path() + "-1");
    }
    EXPECT_EQ(testing::Entries(".").size(), 2u);
  });
}

TEST(BackupFolder, SeveralPathsGetASubfolderEach) {
  TempTree tree;
  BackupFolder open(tree.Path("b"), {"a/roms", "b/roms/", "x.nes"});
  ASSERT_EQ(open.Open(), "");
  // Two roots end in roms, so the later one gets roms-2; a root that is a single file gets a
  // folder of its own name.
  EXPECT_EQ(open.PlaceFor("a/roms/s/g.nes").relative_path, "roms/s/g.nes");
  EXPECT_EQ(open.PlaceFor("b/roms/g.nes").relative_path, "roms-2/g.nes");
  EXPECT_EQ(open.PlaceFor("x.nes").relative_path, "x.nes/x.nes");
  EXPECT_EQ(open.path(), tree.Path("b"));
}

TEST(BackupFolder, MissingFoldersAboveAreMadeAndAFileOnTheWayIsAnError) {
  TempTree tree;
  tree.Write("file", "x");
  for (const std::string requested : {"a/b//c/", "a/b/d", "a"}) {
    SCOPED_TRACE(requested);
    BackupFolder folder(tree.Path(requested), {"roms"});
    EXPECT_EQ(folder.Open(), "");
    struct stat status {};
    EXPECT_EQ(stat(tree.Path(requested).c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
  }
  // These cases need the loop above to have run: the test never writes .marvoc-backup itself, so
  // the last one relies on Open having left a non-folder of that name in a/b/c.
  for (const std::string requested : {"file", "file/b", "a/b/c/.marvoc-backup/x"}) {
    SCOPED_TRACE(requested);
    BackupFolder folder(tree.Path(requested), {"roms"});
    const std::string problem = folder.Open();
    EXPECT_NE(problem.find("is not a folder"), std::string::npos) << problem;
  }
  EXPECT_EQ(testing::Entries(tree.root()).size(), 2u);  // a and file, nothing more
}

}  // namespace
}  // namespace marvoc::repair
