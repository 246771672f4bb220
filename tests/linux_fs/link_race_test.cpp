// Another process swaps entries of a drive between real ones and symbolic links that lead out of
// it while the file system opens, lists, enters, creates and deletes through them: no operation
// may ever reach the outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "file_system/file_system_queries.h"
#include "linux_fs/host_file_system.h"
#include "linux_fs/temp_tree.h"

namespace marvoc {
namespace {

using std::chrono::steady_clock;

// Exchanges two entries of a directory over and over until it is destroyed.
class Swapper {
 public:
  Swapper(std::string first, std::string second)
      : first_(std::move(first)), second_(std::move(second)), thread_([this] { Run(); }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

  long swaps() const { return swaps_; }

 private:
  void Run() {
    while (!stop_) {
      if (renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(), RENAME_EXCHANGE) == 0) {
        ++swaps_;
      }
    }
  }
  std::string first_;
  std::string second_;
  std::atomic<bool> stop_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

// Runs `step` for about `seconds`, at least `minimum` times, until its first fatal failure.
void RaceFor(double seconds, int minimum, const std::function<void()>& step) {
  const auto end = steady_clock::now() + std::chrono::duration<double>(seconds);
  for (int i = 0; i < minimum || steady_clock::now() < end; ++i) {
    step();
    if (::testing::Test::HasFatalFailure()) return;
  }
}

std::string ReadAll(FileSystem& fs, std::string_view full_name, FsOutcome& outcome) {
  FileHandle handle;
  outcome = fs.Open(full_name, OpenAccess::kReadOnly, handle);
  if (outcome != FsOutcome::kOk) return "";
  std::string content(64, '\0');
  std::size_t got = 0;
  fs.ReadAt(handle, 0, std::span(reinterpret_cast<std::uint8_t*>(content.data()), content.size()),
            got);
  fs.Close(handle);
  content.resize(got);
  return content;
}

class LinkRace : public ::testing::Test {
 protected:
  LinkRace() {
    tree_.Write("drive/SUB/SECRET.NES", "inside");
    tree_.Write("drive/GAME.NES", "inside");
    tree_.Write("outside/SECRET.NES", "outside");
    tree_.Write("outside/GAME.NES", "outside");
    tree_.Write("outside/ONLYOUT.NES", "outside");
    tree_.Write("outside/VICTIM.NES", "outside");
    // Hidden partners for the swaps: a relative link to a directory outside the drive, and an
    // absolute link to a file outside it.
    tree_.Link("drive/.sub", "../outside");
    tree_.Link("drive/.game", tree_.Path("outside/GAME.NES"));
  }

  HostFileSystem MakeFs() {
    return HostFileSystem(FakeEnvironment({{"MARVOC_DRIVE_C", tree_.Path("drive")}}),
                          tree_.root());
  }
  // Each swapper exchanges a real entry with its link partner.
  Swapper SwapSub() { return Swapper(tree_.Path("drive/SUB"), tree_.Path("drive/.sub")); }

  TempTree tree_;
};

constexpr double kSeconds = 0.5;
constexpr int kMinimum = 200;

TEST_F(LinkRace, OpeningThroughASwappedDirectoryNeverReadsOutside) {
  HostFileSystem fs = MakeFs();
  Swapper swapper = SwapSub();
  int inside = 0;
  RaceFor(kSeconds, kMinimum, [&] {
    FsOutcome outcome;
    const std::string content = ReadAll(fs, "C:\\SUB\\SECRET.NES", outcome);
    ASSERT_NE(content, "outside");
    if (outcome == FsOutcome::kOk) ++inside;
  });
  EXPECT_GT(inside, 0) << "the real directory was never reached";
  EXPECT_GT(swapper.swaps(), 0);
}

TEST_F(LinkRace, OpeningASwappedFileNeverReadsOutside) {
  HostFileSystem fs = MakeFs();
  Swapper swapper(tree_.Path("drive/GAME.NES"), tree_.Path("drive/.game"));
  RaceFor(kSeconds, kMinimum, [&] {
    FsOutcome outcome;
    ASSERT_NE(ReadAll(fs, "C:\\GAME.NES", outcome), "outside");
  });
}

TEST_F(LinkRace, EnteringListingCreatingAndDeletingStayInside) {
  HostFileSystem fs = MakeFs();
  Swapper swapper = SwapSub();
  RaceFor(kSeconds, kMinimum, [&] {
    FindCursor cursor;
    DirectoryEntry entry;
    for (FsOutcome outcome = fs.FindFirst("C:\\SUB\\*.*", attribute::kDirectory, cursor, entry);
         outcome == FsOutcome::kOk; outcome = fs.FindNext(cursor, entry)) {
      ASSERT_NE(entry.name, "ONLYOUT.NES");
    }
  });
  RaceFor(kSeconds, kMinimum, [&] {
    if (fs.SetCurrentDirectory("\\SUB") == FsOutcome::kOk) {
      FsOutcome outcome;
      ASSERT_NE(ReadAll(fs, "C:SECRET.NES", outcome), "outside");
      ASSERT_EQ(fs.SetCurrentDirectory("\\"), FsOutcome::kOk);
    }
  });
  RaceFor(kSeconds, kMinimum, [&] {
    if (Create(fs, "C:\\SUB\\NEW.NES") == FsOutcome::kOk) fs.Delete("C:\\SUB\\NEW.NES");
    ASSERT_FALSE(tree_.Exists("outside/NEW.NES"));
  });
  RaceFor(kSeconds, kMinimum, [&] {
    fs.Delete("C:\\SUB\\VICTIM.NES");
    ASSERT_TRUE(tree_.Exists("outside/VICTIM.NES"));
  });
}

}  // namespace
}  // namespace marvoc
