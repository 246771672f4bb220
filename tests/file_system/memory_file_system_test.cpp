// What only the double has: attributes a test can set freely (hidden, system, volume label),
// contents changed under open handles, records of what was touched, and injected faults. The
// outcomes it shares with the host file system are in file_system_contract_test.cpp.

#include "file_system/memory_file_system.h"

#include <gtest/gtest.h>

#include "file_system/file_system_queries.h"

namespace marvoc {
namespace {

TEST(MemoryFileSystem, FindShowsHiddenAndSystemEntriesOnRequestAndVolumeLabelsNever) {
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
  EXPECT_EQ(names(attribute::kHidden), "A.NES H.NES ");
  EXPECT_EQ(names(attribute::kSystem), "A.NES S.NES ");
  EXPECT_EQ(names(0xFF), "A.NES H.NES S.NES D.NES ");
  // Hidden and system files are not there to delete; a system entry is not created over.
  EXPECT_EQ(fs.Delete("C:\\R\\H.NES"), FsOutcome::kFileNotFound);
  EXPECT_EQ(fs.Delete("C:\\R\\S.NES"), FsOutcome::kFileNotFound);
  EXPECT_EQ(Create(fs, "C:\\R\\S.NES"), FsOutcome::kAccessDenied);
}

TEST(MemoryFileSystem, OpenHandlesSeeChangedContentsAndOpensAreRecorded) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\RO.BIN", "abc", attribute::kReadOnly);
  FileHandle handle = 0;
  EXPECT_EQ(fs.Open("C:\\RO.BIN", OpenAccess::kReadWrite, handle), FsOutcome::kAccessDenied);
  ASSERT_EQ(fs.Open("C:\\RO.BIN", OpenAccess::kReadOnly, handle), FsOutcome::kOk);
  std::uint8_t buffer[8];
  std::size_t got = 99;
  fs.SetContents("C:\\RO.BIN", "abcdef");
  EXPECT_EQ(fs.ReadAt(handle, 1, buffer, got), FsOutcome::kOk);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(fs.open_handle_count(), 1u);
  EXPECT_EQ(fs.Close(handle), FsOutcome::kOk);
  EXPECT_EQ(fs.open_handle_count(), 0u);
  EXPECT_EQ(fs.opens(), (std::vector<OpenRecord>{
                            {"C:\\RO.BIN", OpenAccess::kReadWrite, FsOutcome::kAccessDenied},
                            {"C:\\RO.BIN", OpenAccess::kReadOnly, FsOutcome::kOk}}));
}

TEST(MemoryFileSystem, HandlesRunOutAtTheLimit) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\A.BIN", "a");
  fs.SetHandleLimit(1);
  FileHandle first = 0;
  FileHandle second = 0;
  ASSERT_EQ(fs.Open("C:\\A.BIN", OpenAccess::kReadOnly, first), FsOutcome::kOk);
  EXPECT_EQ(fs.Open("C:\\A.BIN", OpenAccess::kReadOnly, second), FsOutcome::kTooManyHandles);
  EXPECT_EQ(fs.Close(first), FsOutcome::kOk);
  EXPECT_EQ(fs.Open("C:\\A.BIN", OpenAccess::kReadOnly, second), FsOutcome::kOk);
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
  EXPECT_EQ(Create(fs, "C:\\DIR\\NEW.BIN"), FsOutcome::kDirectoryFull);
  EXPECT_EQ(Create(fs, "C:\\DIR\\OTHER.BIN"), FsOutcome::kOk);
  fs.SetFault(FsOperation::kGetFreeSpace, "C:", FsOutcome::kDiskFailure);
  FreeSpace space;
  EXPECT_EQ(fs.GetFreeSpace(3, space), FsOutcome::kDiskFailure);
  fs.ClearFaults();
  EXPECT_EQ(fs.GetFreeSpace(3, space), FsOutcome::kOk);
  EXPECT_EQ(fs.creates(), std::vector<std::string>{"C:\\DIR\\OTHER.BIN"});
}

TEST(MemoryFileSystem, DeletesAreRecordedAsGiven) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\A.BIN");
  fs.AddFile("C:\\B.BIN");
  EXPECT_EQ(fs.Delete("C:\\A.BIN"), FsOutcome::kOk);
  EXPECT_EQ(fs.Delete("C:\\A.BIN"), FsOutcome::kFileNotFound);
  EXPECT_EQ(fs.Delete("C:/B.BIN"), FsOutcome::kOk);
  EXPECT_EQ(fs.deletes(), (std::vector<std::string>{"C:\\A.BIN", "C:/B.BIN"}));
}

}  // namespace
}  // namespace marvoc
