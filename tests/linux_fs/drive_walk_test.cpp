// The walk from a drive's root: a root whose path is longer than the host takes in one call.
#include "linux_fs/drive_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_system/file_system_queries.h"
#include "linux_fs/host_file_system.h"
#include "linux_fs/temp_tree.h"

namespace marvoc {
namespace {

// Directories nested below `parent`, each named by 250 characters, made and removed one
// descriptor at a time (a path this long cannot be named to the host in one call).
class DeepDirectory {
 public:
  DeepDirectory(const std::string& parent, int depth) : path_(parent) {
    fds_.push_back(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < depth; ++i) {
      const std::string name = std::string(249, 'd') + static_cast<char>('a' + i % 26);
      mkdirat(fds_.back(), name.c_str(), 0755);
      fds_.push_back(openat(fds_.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      names_.push_back(name);
      path_ += "/" + name;
    }
  }
  ~DeepDirectory() {
    unlinkat(fds_.back(), "GAME.NES", 0);
    for (std::size_t i = names_.size(); i-- > 0;) {
      close(fds_[i + 1]);
      unlinkat(fds_[i], names_[i].c_str(), AT_REMOVEDIR);
    }
    close(fds_[0]);
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  const std::string& path() const { return path_; }
  bool Write(const std::string& name, const std::string& contents) const {
    const int fd = openat(fds_.back(), name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool written =
        fd >= 0 && write(fd, contents.data(), contents.size()) == ssize_t(contents.size());
    if (fd >= 0) close(fd);
    return written;
  }

 private:
  std::string path_;
  std::vector<int> fds_;
  std::vector<std::string> names_;
};

TEST(DriveWalk, ARootLongerThanAHostPathIsReached) {
  TempTree tree;
  const DeepDirectory deep(tree.root(), 24);
  ASSERT_GT(deep.path().size(), 6000u);
  ASSERT_TRUE(deep.Write("GAME.NES", "nes"));

  DriveWalk walk;
  ASSERT_EQ(walk.Start(deep.path()), 0);
  struct stat status;
  ASSERT_EQ(fstatat(walk.fd(), "GAME.NES", &status, 0), 0);

  HostFileSystem fs(FakeEnvironment({{"MARVOC_DRIVE_C", deep.path()}}), tree.root());
  EXPECT_EQ(fs.SetCurrentDirectory("C:"), FsOutcome::kOk);
  EXPECT_EQ(CurrentDirectory(fs), "");
  EXPECT_EQ(Names(FindAll(fs, "C:\\*.NES")), std::vector<std::string>{"GAME.NES"});
  EXPECT_EQ(ReadWhole(fs, "C:\\GAME.NES"), "nes");
  FreeSpace space;
  EXPECT_EQ(fs.GetFreeSpace(3, space), FsOutcome::kOk);
}

TEST(DriveWalk, TheWayToTheRootIsFollowedAsTheHostFollowsIt) {
  TempTree tree;
  tree.MakeDirectory("real/roms");
  tree.Write("real/roms/GAME.NES", "nes");
  tree.Link("link", "real");
  for (const std::string& root : {tree.Path("link/roms"), tree.Path("real/./roms/"),
                                  tree.Path("link/../real/roms"), tree.Path("real//roms")}) {
    DriveWalk walk;
    ASSERT_EQ(walk.Start(root), 0) << root;
    struct stat status;
    EXPECT_EQ(fstatat(walk.fd(), "GAME.NES", &status, 0), 0) << root;
  }
  DriveWalk walk;
  EXPECT_EQ(walk.Start(tree.Path("real/roms/GAME.NES")), ENOTDIR);
  EXPECT_EQ(walk.Start(tree.Path("real/nope")), ENOENT);
}

}  // namespace
}  // namespace marvoc
