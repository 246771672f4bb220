#include "file_system/memory_file_system.h"

#include <gtest/gtest.h>

namespace marvoc {
namespace {

TEST(MemoryFileSystem, SetCurrentDirectoryParsesTheUsersText) {
  struct Case {
    const char* start;  // current directory of C before
    const char* text;
    FsOutcome outcome;
    const char* after;  // current directory of C after
  };
  const Case cases[] = {
      {"", "ROMS", FsOutcome::kOk, "ROMS"},
      {"", "c:\\roms\\nes", FsOutcome::kOk, "ROMS\\NES"},
      {"", "C:/ROMS/NES/", FsOutcome::kOk, "ROMS\\NES"},
      {"ROMS", "NES", FsOutcome::kOk, "ROMS\\NES"},
      {"ROMS\\NES", "..", FsOutcome::kOk, "ROMS"},
      {"ROMS\\NES", "\\", FsOutcome::kOk, ""},
      {"ROMS", ".\\NES\\.", FsOutcome::kOk, "ROMS\\NES"},
      {"ROMS", "C:", FsOutcome::kOk, "ROMS"},
      {"ROMS", "..\\..", FsOutcome::kPathNotFound, "ROMS"},
      {"ROMS", "MISSING", FsOutcome::kPathNotFound, "ROMS"},
      {"ROMS", "\\ROMS\\NES\\GAME.NES", FsOutcome::kPathNotFound, "ROMS"},
      {"ROMS", "Q:\\", FsOutcome::kNoSuchDrive, "ROMS"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("C:\\ROMS\\NES\\GAME.NES", "x");
    ASSERT_EQ(fs.SetCurrentDirectory(std::string("C:\\") + c.start), FsOutcome::kOk);
    EXPECT_EQ(fs.SetCurrentDirectory(c.text), c.outcome) << c.text;
    EXPECT_EQ(fs.CurrentDirectoryOf('C'), c.after) << c.text;
  }
}

TEST(MemoryFileSystem, AnotherDrivesDirectoryChangesButNotTheCurrentDrive) {
  MemoryFileSystem fs;
  fs.AddDrive('D');
  fs.AddDirectory("D:\\ROMS");
  EXPECT_EQ(fs.SetCurrentDirectory("D:\\ROMS"), FsOutcome::kOk);
  EXPECT_EQ(fs.CurrentDrive(), 'C');
  std::string directory;
  EXPECT_EQ(fs.GetCurrentDirectory(4, directory), FsOutcome::kOk);
  EXPECT_EQ(directory, "ROMS");
  EXPECT_EQ(fs.GetCurrentDirectory(5, directory), FsOutcome::kNoSuchDrive);
}

TEST(MemoryFileSystem, FindHonoursTheAttributeMask) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\R\\A.NES", "", attribute::kReadOnly | attribute::kArchive);
  fs.AddFile("C:\\R\\H.NES", "", attribute::kHidden);
  fs.AddFile("C:\\R\\S.NES", "", attribute::kSystem);
  fs.AddFile("C:\\R\\V.NES", "", attribute::kVolumeLabel);
  fs.AddDirectory("C:\\R\\D.NES");
  auto names = [&fs](std::uint8_t mask) {
    std::string found;
    FindCursor cursor;
    DirectoryEntry entry;
    for (FsOutcome o = fs.FindFirst("C:\\R\\*.NES", mask, cursor, entry); o == FsOutcome::kOk;
         o = fs.FindNext(cursor, entry)) {
      found += entry.name + " ";
    }
    return found;
  };
  EXPECT_EQ(names(0), "A.NES ");
  EXPECT_EQ(names(attribute::kDirectory), "A.NES D.NES ");
  EXPECT_EQ(names(0xFF), "A.NES H.NES S.NES D.NES ");
  FindCursor cursor;
  DirectoryEntry entry;
  EXPECT_EQ(fs.FindFirst("C:\\R\\*.TXT", 0, cursor, entry), FsOutcome::kNoMoreEntries);
  EXPECT_EQ(fs.FindFirst("C:\\X\\*.NES", 0, cursor, entry), FsOutcome::kPathNotFound);
}

TEST(MemoryFileSystem, HandlesAccessAndReads) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\RO.BIN", "abc", attribute::kReadOnly);
  FileHandle handle = 0;
  EXPECT_EQ(fs.Open("C:\\RO.BIN", OpenAccess::kReadWrite, handle), FsOutcome::kAccessDenied);
  EXPECT_EQ(fs.Open("C:\\RO.BIN", OpenAccess::kWriteOnly, handle), FsOutcome::kAccessDenied);
  ASSERT_EQ(fs.Open("C:\\RO.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kOk);
  std::uint8_t buffer[8];
  std::size_t got = 99;
  EXPECT_EQ(fs.ReadAt(handle, 1, buffer, got), FsOutcome::kOk);
  EXPECT_EQ(got, 2u);
  fs.SetContents("C:\\RO.BIN", "abcdef");
  EXPECT_EQ(fs.ReadAt(handle, 1, buffer, got), FsOutcome::kOk);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(fs.ReadAt(handle, 6, buffer, got), FsOutcome::kOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(fs.Close(handle), FsOutcome::kOk);
  EXPECT_EQ(fs.open_handle_count(), 0u);
  EXPECT_EQ(fs.Open("C:\\NONE.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kFileNotFound);
  EXPECT_EQ(fs.Open("C:\\NO\\NONE.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kPathNotFound);
  EXPECT_EQ(fs.opens().size(), 5u);
}

TEST(MemoryFileSystem, InjectedFaults) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\A.BIN", "a");
  FileHandle handle = 0;
  fs.FailNext(FsOperation::kOpen, FsOutcome::kSharingViolation);
  fs.FailNext(FsOperation::kOpen, FsOutcome::kDriveNotReady);
  EXPECT_EQ(fs.Open("C:\\A.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kSharingViolation);
  EXPECT_EQ(fs.Open("C:\\A.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kDriveNotReady);
  EXPECT_EQ(fs.Open("C:\\A.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kOk);
  fs.SetFault(FsOperation::kCreate, "c:/dir/new.bin", FsOutcome::kDirectoryFull);
  fs.AddDirectory("C:\\DIR");
  EXPECT_EQ(fs.Create("C:\\DIR\\NEW.BIN"), FsOutcome::kDirectoryFull);
  EXPECT_EQ(fs.Create("C:\\DIR\\OTHER.BIN"), FsOutcome::kOk);
  fs.SetFault(FsOperation::kGetFreeSpace, "C:", FsOutcome::kDiskFailure);
  FreeSpace space;
  EXPECT_EQ(fs.GetFreeSpace(3, space), FsOutcome::kDiskFailure);
  fs.ClearFaults();
  EXPECT_EQ(fs.GetFreeSpace(3, space), FsOutcome::kOk);
  EXPECT_EQ(fs.creates(), std::vector<std::string>{"C:\\DIR\\OTHER.BIN"});
}

TEST(MemoryFileSystem, DeleteRemovesOrdinaryFilesOnly) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\A.BIN");
  fs.AddFile("C:\\RO.BIN", "", attribute::kReadOnly);
  fs.AddDirectory("C:\\D");
  EXPECT_EQ(fs.Delete("C:\\A.BIN"), FsOutcome::kOk);
  EXPECT_FALSE(fs.Exists("C:\\A.BIN"));
  EXPECT_EQ(fs.Delete("C:\\A.BIN"), FsOutcome::kFileNotFound);
  EXPECT_EQ(fs.Delete("C:\\RO.BIN"), FsOutcome::kAccessDenied);
  EXPECT_EQ(fs.Delete("C:\\D"), FsOutcome::kAccessDenied);
  EXPECT_EQ(fs.deletes(), std::vector<std::string>{"C:\\A.BIN"});
}

}  // namespace
}  // namespace marvoc
