// The calls on one host file, held to what they promise where another program could tell the
// difference: a fifo is never opened, and a file another program makes under the name being
// created is never taken for the one created.
#include "linux_fs/host_files.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "file_system/file_system_queries.h"
#include "linux_fs/host_file_system.h"
#include "linux_fs/temp_tree.h"

namespace marvoc {
namespace {

// Opening a fifo can act on it (it wakes a writer waiting for a reader), so no access may open
// one: the kernel reports every open of the watched fifo, and none may come.
TEST(HostFiles, AFifoIsNeverOpened) {
  TempTree tree;
  ASSERT_EQ(mkfifo(tree.Path("PIPE.NES").c_str(), 0666), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) GTEST_SKIP() << "no inotify instance to watch the fifo with";
  ASSERT_GE(inotify_add_watch(watch, tree.Path("PIPE.NES").c_str(), IN_OPEN), 0);
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  FileHandle handle;
  for (OpenAccess access :
       {OpenAccess::kReadOnly, OpenAccess::kReadWrite, OpenAccess::kWriteOnly}) {
    EXPECT_EQ(fs.Open("C:\\PIPE.NES", access, handle), FsOutcome::kAccessDenied);
  }
  char events[4096];
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "the fifo was opened";
  EXPECT_EQ(errno, EAGAIN);
  close(watch);
}

// Another program links its own read-only file under the name and removes it again, over and
// over, while the name is created: whichever comes first, a create that finds the other file
// says so and leaves it as it is, and only a file the create made is removed again.
TEST(HostFiles, CreateNeverTakesOverAFileMadeMeanwhile) {
  TempTree tree;
  tree.Write(".theirs", "theirs");
  ASSERT_EQ(chmod(tree.Path(".theirs").c_str(), 0444), 0);
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  const std::string theirs = tree.Path(".theirs");
  const std::string game = tree.Path("GAME.NES");
  std::atomic<bool> stop{false};
  std::thread other([&] {
    while (!stop) {
      if (link(theirs.c_str(), game.c_str()) == 0) unlink(game.c_str());
    }
  });
  int made_count = 0;
  int exists_count = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (int i = 0; i < 2000 || std::chrono::steady_clock::now() < end; ++i) {
    FileIdentity made;
    const FsOutcome outcome = fs.Create("C:\\GAME.NES", made);
    if (outcome == FsOutcome::kOk) {
      ++made_count;
      fs.DeleteCreated("C:\\GAME.NES", made);
    } else if (outcome == FsOutcome::kFileExists) {
      ++exists_count;
    } else {
      ADD_FAILURE() << "create gave " << ::testing::PrintToString(outcome);
      break;
    }
  }
  stop = true;
  other.join();
  struct stat status;
  ASSERT_EQ(stat(theirs.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0444u) << "the other program's file was changed";
  EXPECT_EQ(ReadWhole(fs, "C:\\GAME.NES"), "<no open>");
  EXPECT_GT(made_count, 0);
  EXPECT_GT(exists_count, 0);
}

}  // namespace
}  // namespace marvoc
