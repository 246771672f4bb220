#pragma once
// The file-system seam: lettered drives, one current drive, a current directory per drive, and
// the few file operations the program needs. Operations return a plain outcome; the files layer
// (src/files) turns outcomes into run-time errors.
//
// Names given to these operations are full names as name resolution builds them:
// "C:\ROMS\GAME.NES" (upper case, a drive letter, separators "\" or "/", 8.3 components, no "."
// or ".." components). SetCurrentDirectory alone receives the user's text unchanged.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvoc {

enum class FsOutcome {
  kOk,
  kFileNotFound,      // the last component does not exist
  kFileExists,        // Create: the name is a file already, which is left as it is
  kPathNotFound,      // a directory of the path does not exist (or is not a directory)
  kAccessDenied,      // refused for lack of access
  kSharingViolation,  // another program holds the file (sharing or lock violation)
  kDirectoryFull,     // no room for another entry when creating
  kNoSuchDrive,       // the drive letter names no drive
  kNoMoreEntries,     // find first found nothing / find next has nothing left
  kIsDirectory,       // a file operation on a directory
  kTooManyHandles,    // no handle left
  // Device faults:
  kWriteProtected,
  kDriveNotReady,
  kUnreadableMedium,  // a medium of a type the drive cannot read
  kWriteFault,
  kDiskFailure,  // any other disk failure (read fault, seek error, ...)
  kOutOfPaper,
  kDeviceNotReady,  // a character device that is not ready
  kDeviceFailure,   // any other character-device failure
};

// FAT attribute bits.
namespace attribute {
inline constexpr std::uint8_t kReadOnly = 1;
inline constexpr std::uint8_t kHidden = 2;
inline constexpr std::uint8_t kSystem = 4;
inline constexpr std::uint8_t kVolumeLabel = 8;
inline constexpr std::uint8_t kDirectory = 16;
inline constexpr std::uint8_t kArchive = 32;
}  // namespace attribute

struct DirectoryEntry {
  std::string name;  // 8.3 short name in upper case ("GAME.NES", "ROMS", ".", "..")
  std::uint8_t attributes = 0;
  friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

// A search in progress: FindFirst fills it, FindNext walks it.
struct FindCursor {
  std::vector<DirectoryEntry> entries;
  std::size_t next = 0;
};

// Free space as the drive reports it; the figure is bytes_per_sector * sectors_per_unit (low
// 16 bits) times free_units.
struct FreeSpace {
  std::uint16_t sectors_per_unit = 0;
  std::uint16_t bytes_per_sector = 0;
  std::uint16_t free_units = 0;
};

enum class OpenAccess { kReadWrite, kWriteOnly, kReadOnly };

using FileHandle = int;

// Which file a handle holds or a create made, whatever name it goes by: two identities are
// equal only for the same file (while a handle holds it, no other file can take its identity).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::uint64_t generation = 0;  // tells a file from a later one that took over its number
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Changes the current directory of the drive that a leading "X:" names, or of the current
  // drive; never changes which drive is current. `path` is the user's text, unchanged.
  virtual FsOutcome SetCurrentDirectory(std::string_view path) = 0;
  // The current drive's letter, 'A'-'Z'.
  virtual char CurrentDrive() = 0;
  // The current directory of drive 1-26 (A = 1): upper case, no drive, no leading or trailing
  // separator, empty at the root. kNoSuchDrive when the drive does not exist.
  virtual FsOutcome GetCurrentDirectory(int drive_number, std::string& directory) = 0;

  // Searches the directory of `full_name` for entries matching its last component (which may
  // hold "*" and "?", matched as 8.3 names). Ordinary files (read-only and archive ones
  // included) always match; hidden, system and directory entries only when their bit is in
  // `attribute_mask`; volume labels never. kNoMoreEntries when nothing matches. A directory
  // entry never carries the read-only bit; an ordinary file's entry may leave it out (it
  // decides neither finding nor listing; Open and Delete check it themselves).
  virtual FsOutcome FindFirst(std::string_view full_name, std::uint8_t attribute_mask,
                              FindCursor& cursor, DirectoryEntry& entry) = 0;
  // The next entry of the search, kNoMoreEntries when none is left.
  virtual FsOutcome FindNext(FindCursor& cursor, DirectoryEntry& entry) = 0;

  virtual FsOutcome GetFreeSpace(int drive_number, FreeSpace& space) = 0;

  // For messages only: the host path that a full name stands for, as the host names it now.
  // kOk when the name is an existing entry; kFileNotFound when only its last component is
  // missing and kPathNotFound when a directory of it is (host_path then goes on with the
  // missing components as given); kNoSuchDrive when the drive does not exist, with host_path
  // the directory the drive is mapped to, or empty when it is mapped to none; other outcomes
  // as the way to the name meets them. Nothing is opened but the directories on the way. A
  // file system with no host behind it knows no path (the default).
  virtual FsOutcome HostPath(std::string_view /*full_name*/, std::string& host_path) {
    host_path.clear();
    return FsOutcome::kNoSuchDrive;
  }

  // Opens an existing file. kFileNotFound when it does not exist.
  virtual FsOutcome Open(std::string_view full_name, OpenAccess access, FileHandle& handle) = 0;
  // Makes an empty ordinary file for this run: held by the file system alone, never an entry on
  // the host's disk that another program could see appear, go, or swap for its own. It is
  // found, opened and deleted like any other file until it is deleted, unless another program
  // puts a file of its own under the name, which then takes its place. kOk only when this call
  // made the file, whose identity is then in `made`; kFileExists when the name is an ordinary
  // file already, which is left as it is. Only where the host would let the entry be made:
  // elsewhere the refusal a create would get (kAccessDenied without permission, kWriteProtected
  // on a read-only medium, kDirectoryFull when no entry is left).
  virtual FsOutcome Create(std::string_view full_name, FileIdentity& made) = 0;
  // The identity of the file open on `handle`.
  virtual FsOutcome Identify(FileHandle handle, FileIdentity& identity) = 0;
  // Reads up to buffer.size() bytes at `offset`; `got` is how many the file held there (0 at or
  // past the end, which is not an error): fewer than asked only where the file ends. Reads the
  // file as it is now, with nothing read ahead (src/files keeps its own read-ahead).
  virtual FsOutcome ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) = 0;
  virtual FsOutcome Close(FileHandle handle) = 0;
  // Removes an ordinary file.
  virtual FsOutcome Delete(std::string_view full_name) = 0;
  // Forgets the file that Create made under `full_name`, known by `made`: only while the name
  // still holds that very file. kFileNotFound when the name is gone or holds another file now
  // (put there by another program), which is left. Nothing on the host's disk changes.
  virtual FsOutcome DeleteCreated(std::string_view full_name, const FileIdentity& made) = 0;
};

}  // namespace marvoc
