#include "files/directory_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_io.h"
#include "file_system/memory_file_system.h"
#include "files/expect_run_time_error.h"
#include "ports/display.h"
#include "ports/screen_model.h"
#include "ports/string_sink.h"

namespace marvoc {
namespace {

// Drive C current with ROMS its current directory; output redirected, so the listing's bytes
// can be compared exactly.
class DirectoryListingTest : public ::testing::Test {
 protected:
  DirectoryListingTest() {
    fs_.AddDirectory("C:\\ROMS");
    fs_.SetCurrentDirectory("C:\\ROMS");
    fs_.SetFreeSpace('C', FreeSpace{1, 512, 1});
  }

  // The output of ListFiles, and the error it raised (0 for none).
  std::string List(std::string_view pattern, int* error = nullptr) {
    sink_.clear();
    const int raised = RunTimeErrorOf([&] { ListFiles(fs_, console_, pattern); });
    if (error != nullptr) {
      *error = raised;
    } else {
      EXPECT_EQ(raised, 0) << pattern;
    }
    return sink_.bytes();
  }

  MemoryFileSystem fs_;
  ScreenModel screen_;
  NullDisplay display_;
  StringSink sink_;
  ConsoleIo console_{ConsoleSetup{&screen_, &display_, nullptr, &sink_, false}};
};

TEST_F(DirectoryListingTest, TheExampleListing) {
  for (const char* name : {"ALPHA", "BETA", "GAMMA", "DELTA", "OMEGA"}) {
    fs_.AddFile(std::string("C:\\ROMS\\") + name + ".NES");
  }
  fs_.AddFile("C:\\ROMS\\README.TXT");
  EXPECT_EQ(List("*.nes"),
            "C:\\ROMS\r\n"
            "ALPHA   .NES      BETA    .NES      GAMMA   .NES      DELTA   .NES      \r\n"
            "OMEGA   .NES      \r\n"
            " 512 Bytes free\r\n");
}

TEST_F(DirectoryListingTest, FourEntriesToALine) {
  for (int count : {1, 3, 4, 5, 8}) {
    SCOPED_TRACE(count);
    MemoryFileSystem& fs = fs_;
    fs.SetCurrentDirectory("\\");
    const std::string directory = "C:\\N" + std::to_string(count);
    fs.AddDirectory(directory);
    fs.SetCurrentDirectory(directory);
    std::string expected = "C:\\N" + std::to_string(count) + "\r\n";
    for (int i = 1; i <= count; ++i) {
      fs.AddFile(directory + "\\G" + std::to_string(i) + ".NES");
      expected += "G" + std::to_string(i) + "      .NES      ";
      if (i % 4 == 0) expected += "\r\n";
    }
    expected += "\r\n 512 Bytes free\r\n";
    EXPECT_EQ(List("*.nes"), expected);
  }
}

TEST_F(DirectoryListingTest, KindAndNameFields) {
  fs_.AddDirectory("C:\\ROMS\\SUB");
  fs_.AddDirectory("C:\\ROMS\\SUB\\PLAIN");
  fs_.AddDirectory("C:\\ROMS\\SUB\\RO.DIR", attribute::kDirectory | attribute::kReadOnly);
  fs_.AddDirectory("C:\\ROMS\\SUB\\ARCH", attribute::kDirectory | attribute::kArchive);
  fs_.AddDirectory("C:\\ROMS\\SUB\\HIDDEN", attribute::kDirectory | attribute::kHidden);
  fs_.AddFile("C:\\ROMS\\SUB\\SYS.NES", "", attribute::kSystem);
  fs_.AddFile("C:\\ROMS\\SUB\\LABEL", "", attribute::kVolumeLabel);
  fs_.AddFile("C:\\ROMS\\SUB\\R.NES", "", attribute::kReadOnly | attribute::kArchive);
  fs_.AddFile("C:\\ROMS\\SUB\\LONGFILENAME");  // a host name that is not 8.3
  // A full name ending at a separator lists everything, "." and ".." included; the heading
  // stays the current directory.
  EXPECT_EQ(List("sub\\"),
            "C:\\ROMS\r\n"
            "        .   <DIR>         ..  <DIR> PLAIN       <DIR> RO      .DIR      \r\n"
            "ARCH              R       .NES      LONGFILENAME      \r\n"
            " 512 Bytes free\r\n");
}

TEST_F(DirectoryListingTest, HeadingAndFreeSpaceAreTheListingDrives) {
  fs_.AddDrive('D');
  fs_.AddDirectory("D:\\GAMES");
  fs_.AddFile("D:\\GAMES\\X.NES");
  fs_.AddFile("C:\\ROMS\\C.NES");
  fs_.SetFreeSpace('D', FreeSpace{2, 512, 3});
  EXPECT_EQ(List("d:\\games\\*.nes"),
            "D:\\\r\nX       .NES      \r\n 3072 Bytes free\r\n");
  // Changing D's directory leaves drive C current: the listing is C's.
  ChangeDirectory(fs_, "D:\\GAMES");
  EXPECT_EQ(List("*.nes"), "C:\\ROMS\r\nC       .NES      \r\n 512 Bytes free\r\n");
  EXPECT_EQ(List("d:*.nes"), "D:\\GAMES\r\nX       .NES      \r\n 3072 Bytes free\r\n");
  fs_.SetCurrentDirectory("\\");
  fs_.AddFile("C:\\ROOT.NES");
  EXPECT_EQ(List("*.nes"), "C:\\\r\nROOT    .NES      \r\n 512 Bytes free\r\n");
}

TEST_F(DirectoryListingTest, FreeSpaceFigure) {
  fs_.AddFile("C:\\ROMS\\A.NES");
  struct Case {
    FreeSpace space;
    const char* line;
  };
  const Case cases[] = {
      {{1, 512, 0}, " 0 Bytes free\r\n"},
      {{64, 512, 65535}, " 2147450880 Bytes free\r\n"},
      {{128, 512, 7}, " 0 Bytes free\r\n"},         // a 65,536-byte unit keeps 16 bits: 0
      {{255, 257, 65535}, "-131071 Bytes free\r\n"},  // 65535 * 65535 shown as signed
  };
  for (const Case& c : cases) {
    fs_.SetFreeSpace('C', c.space);
    const std::string listing = List("*.nes");
    EXPECT_EQ(listing.substr(listing.rfind("\r\n", listing.size() - 3) + 2), c.line);
  }
}

TEST_F(DirectoryListingTest, FailuresAfterTheHeading) {
  fs_.AddFile("C:\\ROMS\\A.NES");
  fs_.AddFile("C:\\ROMS\\B.NES");
  int error = 0;
  EXPECT_EQ(List("*.txt", &error), "C:\\ROMS\r\n");
  EXPECT_EQ(error, error::kFileNotFound);
  EXPECT_EQ(List("nodir\\*.nes", &error), "C:\\ROMS\r\n");
  EXPECT_EQ(error, error::kFileNotFound);
  fs_.FailNext(FsOperation::kFindFirst, FsOutcome::kDriveNotReady);
  EXPECT_EQ(List("*.nes", &error), "C:\\ROMS\r\n");
  EXPECT_EQ(error, error::kDiskNotReady);
  // A failing find next ends the entries.
  fs_.FailNext(FsOperation::kFindNext, FsOutcome::kDiskFailure);
  EXPECT_EQ(List("*.nes"), "C:\\ROMS\r\nA       .NES      \r\n 512 Bytes free\r\n");
  fs_.FailNext(FsOperation::kGetFreeSpace, FsOutcome::kUnreadableMedium);
  List("*.nes", &error);
  EXPECT_EQ(error, error::kDiskMediaError);
  EXPECT_EQ(List("e:*.nes", &error), "");
  EXPECT_EQ(error, error::kDeviceUnavailable);
}

TEST(ChangeDirectory, HandsTheTextToThePlatformUnchanged) {
  MemoryFileSystem fs;
  fs.AddDirectory("C:\\ROMS");
  for (const char* text : {"roms", " roms\\ ", "C:", "c:/Roms/", "..\\x\xe9", "d:\\roms"}) {
    RunTimeErrorOf([&] { ChangeDirectory(fs, text); });
    EXPECT_EQ(fs.directory_changes().back(), text);
  }
  EXPECT_EQ(fs.directory_changes().size(), 6u);
}

TEST(ChangeDirectory, Outcomes) {
  struct Case {
    const char* path;
    FsOutcome fault;  // injected, kOk for none
    int error;
  };
  const Case cases[] = {
      {"C:", FsOutcome::kOk, 0},
      {"roms", FsOutcome::kOk, 0},
      {"C:\\ROMS\\", FsOutcome::kOk, 0},
      {"D:\\ROMS", FsOutcome::kOk, 0},
      {"NOWHERE", FsOutcome::kOk, error::kPathNotFound},
      {"Q:\\", FsOutcome::kOk, error::kPathNotFound},
      {"..", FsOutcome::kOk, error::kPathNotFound},
      {"ROMS", FsOutcome::kAccessDenied, error::kPathFileAccessError},
      {"ROMS", FsOutcome::kSharingViolation, error::kPathNotFound},
      {"ROMS", FsOutcome::kDriveNotReady, error::kDiskNotReady},
      {"ROMS", FsOutcome::kUnreadableMedium, error::kDiskMediaError},
      {"ROMS", FsOutcome::kDiskFailure, error::kDeviceIoError},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddDirectory("C:\\ROMS");
    fs.AddDrive('D');
    fs.AddDirectory("D:\\ROMS");
    if (c.fault != FsOutcome::kOk) fs.FailNext(FsOperation::kSetCurrentDirectory, c.fault);
    EXPECT_EQ(RunTimeErrorOf([&] { ChangeDirectory(fs, c.path); }), c.error) << c.path;
    if (c.error != 0) {
      EXPECT_EQ(fs.CurrentDirectoryOf('C'), "");
    }
    EXPECT_EQ(fs.CurrentDrive(), 'C');
  }
}

}  // namespace
}  // namespace marvoc
