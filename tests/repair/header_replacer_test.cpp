#include "repair/header_replacer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "info/image_bytes.h"
#include "linux_fs/temp_tree.h"
#include "linux_fs/unprivileged.h"
#include "repair/hidden_names.h"
#include "repair/repair_files.h"
#include "repair/unique_fd.h"

namespace marvoc::repair {
namespace {

using info::testing::Header;
using info::testing::Image;
using testing::Entries;
using testing::ReadWhole;
using testing::StatusOf;
using testing::WriteWhole;

const HeaderBytes kOld = Header({2, 1, 0x11, 0, 0, 0, 0, 0, 'J', 'U', 'N', 'K'});
const HeaderBytes kNew = Header({2, 1, 0x11, 0x08});

std::string WithHeader(const HeaderBytes& header, const std::string& image) {
  return std::string(header.begin(), header.end()) + image.substr(kHeaderSize);
}

class HeaderReplacer : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.MakeDirectory("roms/sub");
    tree_.MakeDirectory("backup");
    old_image_ = Image(kOld, 40000, 3);
    WriteWhole(tree_.Path("roms/sub/game.nes"), old_image_);
    backup_fd_ = UniqueFd(::open(tree_.Path("backup").c_str(), O_RDONLY | O_DIRECTORY));
  }

  BackupPlace Backup() const { return {backup_fd_.get(), tree_.Path("backup"), "sub/game.nes"}; }
  HeaderChange Change(const std::string& relative = "roms/sub/game.nes") const {
    return {tree_.Path(relative), kOld, kNew, std::nullopt};
  }

  TempTree tree_;
  std::string old_image_;
  UniqueFd backup_fd_;
};

TEST_F(HeaderReplacer, ChangesOnlyTheHeaderKeepsModeAndAttributesAndBacksUpTheOldFile) {
  const std::string path = tree_.Path("roms/sub/game.nes");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const bool has_xattr = setxattr(path.c_str(), "user.origin", "dump", 4, 0) == 0;
  const struct stat before = StatusOf(path);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  const ReplaceOutcome outcome = ReplaceHeader(Change(), Backup());

  ASSERT_EQ(outcome.result, ReplaceResult::kReplaced) << outcome.reason;
  EXPECT_EQ(ReadWhole(path), WithHeader(kNew, old_image_));
  EXPECT_EQ(outcome.backup_path, tree_.Path("backup") + "/sub/game.nes");
  EXPECT_EQ(ReadWhole(outcome.backup_path), old_image_);
  const struct stat after = StatusOf(path);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_nlink, 1u);
  EXPECT_GT(after.st_mtim.tv_sec * 1000000000LL + after.st_mtim.tv_nsec,
            before.st_mtim.tv_sec * 1000000000LL + before.st_mtim.tv_nsec);
  // The backup looks like the file that was there: restoring it is a plain copy or move.
  EXPECT_EQ(StatusOf(outcome.backup_path).st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(StatusOf(outcome.backup_path).st_mode & 07777, 0640u);
  if (has_xattr) {
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "dump");
  }
  EXPECT_EQ(Entries(tree_.Path("roms/sub")), std::set<std::string>{"game.nes"});
  EXPECT_EQ(Entries(tree_.Path("backup/sub")), std::set<std::string>{"game.nes"});
}

TEST_F(HeaderReplacer, WithoutABackupFolderTheHiddenCopyGoesOnceTheNewFileIsVerified) {
  const ReplaceOutcome outcome = ReplaceHeader(Change(), BackupPlace{});
  ASSERT_EQ(outcome.result, ReplaceResult::kReplaced) << outcome.reason;
  EXPECT_EQ(ReadWhole(tree_.Path("roms/sub/game.nes")), WithHeader(kNew, old_image_));
  EXPECT_EQ(Entries(tree_.Path("roms/sub")), std::set<std::string>{"game.nes"});
  EXPECT_TRUE(outcome.backup_path.empty());
}

TEST_F(HeaderReplacer, AFailedCheckPutsTheOldFileBackAndSaysSo) {
  ReplaceHooks hooks;
  hooks.after_rename = [](const std::string& path) {
    // Something damages the data between the rename and the read back.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "X", 1, 100), 1);
    ::close(fd);
  };
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "hidden copy" : "backup folder");
    WriteWhole(tree_.Path("roms/sub/game.nes"), old_image_);
    const ReplaceOutcome outcome = ReplaceHeader(
        Change(),
        beside ? BackupPlace{}
               : BackupPlace{backup_fd_.get(), tree_.Path("backup"), beside ? "" : "sub/game.nes"},
        hooks);
    EXPECT_EQ(outcome.result, ReplaceResult::kRestored);
    EXPECT_NE(outcome.reason.find("its data is not what it was; the old file was put back"),
              std::string::npos)
        << outcome.reason;
    EXPECT_EQ(ReadWhole(tree_.Path("roms/sub/game.nes")), old_image_);
    EXPECT_EQ(Entries(tree_.Path("roms/sub")), std::set<std::string>{"game.nes"});
  }
}

TEST_F(HeaderReplacer, ABackupNameHoldingOtherBytesIsNeverOverwritten) {
  tree_.MakeDirectory("backup/sub");
  WriteWhole(tree_.Path("backup/sub/game.nes"), "someone else's file");
  const ReplaceOutcome taken = ReplaceHeader(Change(), Backup());
  EXPECT_EQ(taken.result, ReplaceResult::kNotWritten);
  EXPECT_NE(taken.reason.find("already holds a different"), std::string::npos) << taken.reason;
  EXPECT_EQ(ReadWhole(tree_.Path("backup/sub/game.nes")), "someone else's file");
  EXPECT_EQ(ReadWhole(tree_.Path("roms/sub/game.nes")), old_image_);
  EXPECT_EQ(Entries(tree_.Path("roms/sub")), std::set<std::string>{"game.nes"});
  EXPECT_EQ(Entries(tree_.Path("backup/sub")), std::set<std::string>{"game.nes"});

  // The same bytes there (a run stopped after its copy and started again) are its backup.
  WriteWhole(tree_.Path("backup/sub/game.nes"), old_image_);
  EXPECT_EQ(ReplaceHeader(Change(), Backup()).result, ReplaceResult::kReplaced);
  EXPECT_EQ(Entries(tree_.Path("backup/sub")), std::set<std::string>{"game.nes"});
}

// Every refusal leaves the file and its folder exactly as they were, and no copy in the backup
// folder (a refusal found while copying may leave the copy's empty subfolder there).
TEST_F(HeaderReplacer, RefusalsLeaveEverythingAsItWas) {
  tree_.Link("roms/sub/link.nes", "game.nes");
  ASSERT_EQ(link(tree_.Path("roms/sub/game.nes").c_str(), tree_.Path("roms/hard.nes").c_str()), 0);
  ASSERT_EQ(mkfifo(tree_.Path("roms/fifo.nes").c_str(), 0644), 0);
  const bool device = mknod(tree_.Path("roms/dev.nes").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
  WriteWhole(tree_.Path("roms/other.nes"), Image(kNew, 100));
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"roms/sub/link.nes", "a link to game.nes; name its target instead"},
      {"roms/hard.nes", "it has 1 other hard link(s)"},
      {"roms/fifo.nes", "a FIFO, not a file"},
      {"roms/other.nes", "its header changed since it was read"},
      {"roms/sub", "a folder, not a file"},
      {"roms/none.nes", "cannot look at it: No such file or directory"},
  };
  if (device) cases.push_back({"roms/dev.nes", "a device, not a file"});
  WriteWhole(tree_.Path("roms/sub/changed.nes"), old_image_);
  cases.push_back({"roms/sub/changed.nes", "it changed since it was read"});
  const auto roms = Entries(tree_.Path("roms"));
  const auto sub = Entries(tree_.Path("roms/sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HeaderChange change = Change(c.path);
    change.old_sha1 = info::Sha1Value{};  // bytes other than the file's: changed since read
    if (c.path != "roms/sub/changed.nes") change.old_sha1.reset();
    const ReplaceOutcome outcome = ReplaceHeader(change, Backup());
    EXPECT_EQ(outcome.result, ReplaceResult::kRefused);
    EXPECT_EQ(outcome.reason.substr(0, c.reason.size()), c.reason) << outcome.reason;
  }
  EXPECT_EQ(ReadWhole(tree_.Path("roms/sub/game.nes")), old_image_);
  EXPECT_EQ(Entries(tree_.Path("roms")), roms);
  EXPECT_EQ(Entries(tree_.Path("roms/sub")), sub);
  for (const std::string& entry : Entries(tree_.Path("backup"))) {
    EXPECT_EQ(entry, "sub");
    EXPECT_TRUE(Entries(tree_.Path("backup/sub")).empty());
  }
}

TEST_F(HeaderReplacer, AFileTheUserCannotWriteIsRefused) {
  ASSERT_EQ(chmod(tree_.root().c_str(), 0755), 0);
  ASSERT_EQ(chmod(tree_.Path("roms").c_str(), 0777), 0);
  ASSERT_EQ(chmod(tree_.Path("roms/sub").c_str(), 0777), 0);
  ASSERT_EQ(chmod(tree_.Path("roms/sub/game.nes").c_str(), 0644), 0);
  const std::string path = tree_.Path("roms/sub/game.nes");
  const auto seen = RunUnprivileged([&] {
    const ReplaceOutcome outcome = ReplaceHeader({path, kOld, kNew, std::nullopt}, BackupPlace{});
    return std::to_string(int(outcome.result)) + " " + outcome.reason;
  });
  if (!seen) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(*seen,
            std::to_string(int(ReplaceResult::kRefused)) + " cannot write it: Permission denied");
  EXPECT_EQ(ReadWhole(path), old_image_);
  EXPECT_EQ(Entries(tree_.Path("roms/sub")), std::set<std::string>{"game.nes"});
}

// SIGKILL at random moments while a child replaces the headers of a tree: whenever it dies,
// each image is byte for byte the old file or the new one, every new one has a backup holding
// the old bytes (or, in a run with hidden copies, has been verified), and whatever else is
// left in the image folder is a hidden leftover that no scan takes for an image. Before each
// run some new images are put back to old, so that every run has work to be killed in; the
// kill comes anywhere within the time a whole run takes. That time is measured once and
// shortened whenever a run ends before its kill, and after the first runs they go on until enough
// kills have landed midway, so that a busy machine changes how long the test takes, not what it
// shows.
TEST_F(HeaderReplacer, KilledAtRandomMomentsEveryImageIsOldOrNewAndEveryNewOneIsBackedUp) {
  constexpr int kImages = 12;
  constexpr int kRuns = 150;         // at the least
  constexpr int kWantedMidway = 38;  // kills that land with some images old and some new
  constexpr int kMaxRuns = 600;
  std::vector<std::string> olds;
  std::vector<std::string> names;
  for (int i = 0; i < kImages; ++i) {
    names.push_back("g" + std::to_string(i) + ".nes");
    olds.push_back(Image(kOld, 20000 + 4099 * std::size_t(i), unsigned(i) + 7));
    WriteWhole(tree_.Path("roms/" + names.back()), olds.back());
  }
  const auto run_child = [&](int run) {
    const std::string run_folder = "backup/run" + std::to_string(run);
    tree_.MakeDirectory(run_folder);
    const pid_t child = fork();
    if (child == 0) {
      const int folder = ::open(tree_.Path(run_folder).c_str(), O_RDONLY | O_DIRECTORY);
      for (const std::string& name : names) {
        ReplaceHeader(
            {tree_.Path("roms/" + name), kOld, kNew, std::nullopt},
            run % 3 == 2 ? BackupPlace{} : BackupPlace{folder, tree_.Path(run_folder), name});
      }
      _exit(0);
    }
    return child;
  };
  // A first run, not killed, gives the time a whole run takes.
  const auto start = std::chrono::steady_clock::now();
  const pid_t first = run_child(0);
  ASSERT_GT(first, 0);
  waitpid(first, nullptr, 0);
  auto whole_run = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();

  std::mt19937 random(20261231);
  std::vector<bool> verified_without_backup(kImages, false);
  int cut_short = 0;  // runs killed with some images old and some new
  int run = 1;
  for (; run <= kRuns || (run <= kMaxRuns && cut_short < kWantedMidway); ++run) {
    for (int i = 0; i < kImages; ++i) {
      if (random() % 2 == 0) {
        WriteWhole(tree_.Path("roms/" + names[std::size_t(i)]), olds[std::size_t(i)]);
        verified_without_backup[std::size_t(i)] = false;
      }
    }
    const pid_t child = run_child(run);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (whole_run + 1)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) whole_run = std::max<decltype(whole_run)>(1000, whole_run * 3 / 4);

    int news = 0;
    for (int i = 0; i < kImages; ++i) {
      const std::string& name = names[std::size_t(i)];
      const std::string now = ReadWhole(tree_.Path("roms/" + name));
      const std::string new_image = WithHeader(kNew, olds[std::size_t(i)]);
      ASSERT_TRUE(now == olds[std::size_t(i)] || now == new_image) << name << " after run " << run;
      if (now != new_image) continue;
      ++news;
      bool backed_up = false;
      for (const std::string& folder : Entries(tree_.Path("backup"))) {
        backed_up = backed_up ||
                    ReadWhole(tree_.Path("backup/" + folder + "/" + name)) == olds[std::size_t(i)];
      }
      for (const std::string& entry : Entries(tree_.Path("roms"))) {
        const auto leftover = ParseHiddenName(entry);
        backed_up = backed_up || (leftover && leftover->kind == HiddenKind::kOld &&
                                  leftover->image_name == name &&
                                  ReadWhole(tree_.Path("roms/" + entry)) == olds[std::size_t(i)]);
      }
      // A run with hidden copies drops the copy once the new file is verified.
      if (!backed_up && run % 3 == 2) verified_without_backup[std::size_t(i)] = true;
      ASSERT_TRUE(backed_up || verified_without_backup[std::size_t(i)])
          << name << " has no backup after run " << run;
    }
    if (news > 0 && news < kImages) ++cut_short;
    for (const std::string& entry : Entries(tree_.Path("roms"))) {
      if (entry == "sub") continue;
      const bool image = entry.size() > 4 && entry.substr(entry.size() - 4) == ".nes";
      ASSERT_NE(image, ParseHiddenName(entry).has_value()) << "stray entry " << entry;
    }
  }
  std::printf("kill test: %d runs, a whole run %lld us at the end, %d killed midway\n", run - 1,
              static_cast<long long>(whole_run), cut_short);
  EXPECT_GE(cut_short, kWantedMidway) << "the kills did not land inside the runs";
}

}  // namespace
}  // namespace marvoc::repair
