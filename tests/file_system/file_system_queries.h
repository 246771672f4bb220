#pragma once
// Small questions a test asks any FileSystem: every entry a search finds, their names, a
// drive's current directory, a file's whole contents; a create that forgets what it made; and
// readable outcomes and entries in failure messages.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "file_system/file_system.h"

namespace marvoc {

// Every outcome by its name; a new outcome without a case here stops the build (-Wswitch).
inline void PrintTo(FsOutcome outcome, std::ostream* out) {
  switch (outcome) {
    case FsOutcome::kOk:
      *out << "kOk";
      return;
    case FsOutcome::kFileNotFound:
      *out << "kFileNotFound";
      return;
    case FsOutcome::kFileExists:
      *out << "kFileExists";
      return;
    case FsOutcome::kPathNotFound:
      *out << "kPathNotFound";
      return;
    case FsOutcome::kAccessDenied:
      *out << "kAccessDenied";
      return;
    case FsOutcome::kSharingViolation:
      *out << "kSharingViolation";
      return;
    case FsOutcome::kDirectoryFull:
      *out << "kDirectoryFull";
      return;
    case FsOutcome::kNoSuchDrive:
      *out << "kNoSuchDrive";
      return;
    case FsOutcome::kNoMoreEntries:
      *out << "kNoMoreEntries";
      return;
    case FsOutcome::kIsDirectory:
      *out << "kIsDirectory";
      return;
    case FsOutcome::kTooManyHandles:
      *out << "kTooManyHandles";
      return;
    case FsOutcome::kWriteProtected:
      *out << "kWriteProtected";
      return;
    case FsOutcome::kDriveNotReady:
      *out << "kDriveNotReady";
      return;
    case FsOutcome::kUnreadableMedium:
      *out << "kUnreadableMedium";
      return;
    case FsOutcome::kWriteFault:
      *out << "kWriteFault";
      return;
    case FsOutcome::kDiskFailure:
      *out << "kDiskFailure";
      return;
    case FsOutcome::kOutOfPaper:
      *out << "kOutOfPaper";
      return;
    case FsOutcome::kDeviceNotReady:
      *out << "kDeviceNotReady";
      return;
    case FsOutcome::kDeviceFailure:
      *out << "kDeviceFailure";
      return;
  }
  *out << "FsOutcome " << static_cast<int>(outcome);
}

inline void PrintTo(const DirectoryEntry& entry, std::ostream* out) {
  *out << '{' << entry.name << ", attributes " << static_cast<int>(entry.attributes) << '}';
}

// Create for a test that does not need the identity of what it made.
inline FsOutcome Create(FileSystem& fs, std::string_view full_name) {
  FileIdentity made;
  return fs.Create(full_name, made);
}

inline std::vector<DirectoryEntry> FindAll(FileSystem& fs, std::string_view pattern,
                                           std::uint8_t mask = attribute::kDirectory) {
  std::vector<DirectoryEntry> found;
  FindCursor cursor;
  DirectoryEntry entry;
  for (FsOutcome outcome = fs.FindFirst(pattern, mask, cursor, entry); outcome == FsOutcome::kOk;
       outcome = fs.FindNext(cursor, entry)) {
    found.push_back(entry);
  }
  return found;
}

inline std::vector<std::string> Names(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// "<none>" when the drive has no current directory to report.
inline std::string CurrentDirectory(FileSystem& fs, int drive = 3) {
  std::string directory = "<none>";
  fs.GetCurrentDirectory(drive, directory);
  return directory;
}

// Everything the file holds, read through the file system; "<no open>" when it does not open.
inline std::string ReadWhole(FileSystem& fs, std::string_view full_name) {
  FileHandle handle;
  if (fs.Open(full_name, OpenAccess::kReadOnly, handle) != FsOutcome::kOk) return "<no open>";
  std::string content;
  std::uint8_t buffer[256];
  std::size_t got = 0;
  while (fs.ReadAt(handle, content.size(), buffer, got) == FsOutcome::kOk && got > 0) {
    content.append(reinterpret_cast<char*>(buffer), got);
  }
  fs.Close(handle);
  return content;
}

}  // namespace marvoc
