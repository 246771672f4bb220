// The calls on one host file, held to what they promise where another program could tell the
// difference: a fifo is never opened, a file another program makes under the name being
// created is never taken for the one created, and a create is refused where the host would
// refuse it.
#include "linux_fs/host_files.h"

#include <fcntl.h>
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
#include "linux_fs/host_identity.h"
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
// says so and leaves it as it is, and forgetting the file a create made never touches it.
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

// A file made after another was removed may get its inode number: the birth time still tells
// them apart, so the identity of the one is never the other's. (The clock that stamps births
// moves in ticks of a few milliseconds: the new file is made a tick later.)
TEST(HostFiles, AFileThatReusesARemovedOnesInodeIsAnotherFile) {
  TempTree tree;
  const std::string path = tree.Path("GAME.NES");
  if (!RecordsBirthTimes(tree.root())) GTEST_SKIP() << "the file system records no birth times";
  for (int attempt = 0; attempt < 200; ++attempt) {
    tree.Write("GAME.NES", "first");
    FileIdentity first;
    ASSERT_EQ(HostIdentity(AT_FDCWD, path.c_str(), first), 0);
    ASSERT_EQ(unlink(path.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tree.Write("GAME.NES", "second");
    FileIdentity second;
    ASSERT_EQ(HostIdentity(AT_FDCWD, path.c_str(), second), 0);
    ASSERT_EQ(unlink(path.c_str()), 0);
    if (second.file == first.file && second.volume == first.volume) {
      EXPECT_NE(second, first);
      return;
    }
  }
  GTEST_SKIP() << "the file system gave no removed file's inode number to a new one";
}

TEST(HostFiles, TheKindOfAnOpenedFileComesFromAStatThatWorked) {
  struct Case {
    int stat_error;
    mode_t mode;
    FsOutcome kind;
  };
  // A failed fstat leaves the mode unknown, whatever bits the buffer happens to hold.
  const Case cases[] = {
      {0, S_IFREG | 0644, FsOutcome::kOk},
      {0, S_IFDIR | 0755, FsOutcome::kIsDirectory},
      {0, S_IFIFO | 0644, FsOutcome::kAccessDenied},
      {EIO, S_IFDIR | 0755, FsOutcome::kDiskFailure},
      {EIO, S_IFREG | 0644, FsOutcome::kDiskFailure},
      {EACCES, 0, FsOutcome::kAccessDenied},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenedFileKind(c.stat_error, c.mode), c.kind) << c.stat_error << " " << c.mode;
  }
}

// Nothing is created to find out whether it could be: the file system's figures tell.
TEST(HostFiles, TheRoomForAnEntryIsForeseenFromTheFileSystemsFigures) {
  struct Case {
    EntryRoom room;
    FsOutcome refusal;
  };
  const Case cases[] = {
      {{false, 1000, 10}, FsOutcome::kOk},
      {{false, 1000, 0}, FsOutcome::kDirectoryFull},
      {{false, 0, 0}, FsOutcome::kOk},  // a file system that counts no entries
      {{true, 1000, 10}, FsOutcome::kWriteProtected},
      {{true, 1000, 0}, FsOutcome::kWriteProtected},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryRoomRefusal(c.room), c.refusal)
        << c.room.read_only << " " << c.room.entries << " " << c.room.free_entries;
  }
  TempTree tree;
  const int fd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(CreateRefusal(fd), FsOutcome::kOk);
  close(fd);
}

}  // namespace
}  // namespace marvoc
