#pragma once
// The file system of a Linux host behind the program's drive model. MARVOC_DRIVE_A to
// MARVOC_DRIVE_Z map drive letters onto host directories, each the root of its drive; drive C
// is the start directory when MARVOC_DRIVE_C is not set (an empty value counts as not set).
// A relative directory is taken from the start directory. Drive C is current at start and
// every drive's current directory starts at its root; nothing reaches above a root.
//
// Host names are shown and matched by their short names (see short_names.h). Every operation
// walks from the drive's root one directory descriptor at a time (see drive_walk.h), with host
// names read from those directories only, and follows a symbolic link only when it leads to a
// place inside the root: no name, and no link swapped in meanwhile, leads out of a drive.
// Entries are delivered in host-name order.

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "file_system/file_system.h"
#include "linux_fs/stand_in_files.h"

namespace marvoc {

class DriveWalk;
class HostDirectory;
struct HostEntry;

// Looks up an environment variable by name; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

class HostFileSystem : public FileSystem {
 public:
  // Drives from the process environment, drive C defaulting to the working directory.
  HostFileSystem();
  // Drives from `environment`, relative directories and drive C's default from
  // `start_directory`.
  HostFileSystem(const EnvironmentLookup& environment, std::string start_directory);
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  // Accepts "X:" (any letter case), "\" and "/" as separators, absolute and relative paths,
  // "." and ".." (".." above the root is kPathNotFound); "X:" alone changes nothing. The
  // target must be a directory the user may search (else kAccessDenied).
  FsOutcome SetCurrentDirectory(std::string_view path) override;
  char CurrentDrive() override;
  FsOutcome GetCurrentDirectory(int drive_number, std::string& directory) override;
  FsOutcome FindFirst(std::string_view full_name, std::uint8_t attribute_mask, FindCursor& cursor,
                      DirectoryEntry& entry) override;
  FsOutcome FindNext(FindCursor& cursor, DirectoryEntry& entry) override;
  // Free space for the user in units of 32,768 bytes (64 sectors of 512), at most 65,535 units.
  FsOutcome GetFreeSpace(int drive_number, FreeSpace& space) override;
  // The host names of the entries on the way (host_path.cpp).
  FsOutcome HostPath(std::string_view full_name, std::string& host_path) override;
  // Only regular files open; a file with the read-only attribute refuses write access.
  FsOutcome Open(std::string_view full_name, OpenAccess access, FileHandle& handle) override;
  // Makes nothing on the host: the new empty file, under the upper-case 8.3 name it is given
  // (or one with a blank inside or a byte of 128 and up, which the host could not hold), is
  // kept by this object alone (see stand_in_files.h) and is found, opened and deleted like any
  // other until it is deleted, unless a host file appears under its name, which then takes its
  // place. Only where the host would let the entry be made; elsewhere the refusal a create on
  // the host would get, foreseen from the folder's permissions and the file system's figures.
  FsOutcome Create(std::string_view full_name, FileIdentity& made) override;
  FsOutcome Identify(FileHandle handle, FileIdentity& identity) override;
  FsOutcome ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> buffer,
                   std::size_t& got) override;
  FsOutcome Close(FileHandle handle) override;
  // Removes a regular file only; read-only files are refused, hidden ones are not found.
  FsOutcome Delete(std::string_view full_name) override;
  // Forgets the file kept for the name while it is the one `made` names; never touches the
  // host.
  FsOutcome DeleteCreated(std::string_view full_name, const FileIdentity& made) override;

 private:
  struct Drive {
    bool exists = false;
    std::string root;                  // host directory
    std::vector<std::string> current;  // short names below the root
  };
  // A name taken apart and found on the host: the directory that holds its last component.
  struct Located;

  Drive* DriveByLetter(char letter);
  // The drive of number 1-26 (A = 1); nullptr for a number out of range or a drive that does
  // not exist.
  Drive* DriveByNumber(int drive_number);
  // Takes `fd` as an open file's handle.
  FileHandle Adopt(int fd);
  // Sets `walk` at the drive's root: kNoSuchDrive when its directory does not exist.
  static FsOutcome StartAtRoot(const Drive& drive, DriveWalk& walk);
  static FsOutcome CheckRoot(const Drive& drive);
  // Sets `located` at the directory that holds the last component of `full_name`; Locate also
  // reads that directory's entries.
  FsOutcome LocateDirectory(std::string_view full_name, Located& located);
  FsOutcome Locate(std::string_view full_name, Located& located);
  // Locate for an operation on one existing file: the host entry the last component names, or
  // the stand-in kept for it; kFileNotFound when there is neither.
  struct FoundFile;
  FsOutcome LocateFile(std::string_view full_name, Located& located, FoundFile& file);
  // Sets `walk` at the directory that the short names `components` name below the root.
  static FsOutcome WalkDirectories(const Drive& drive, const std::vector<std::string>& components,
                                   DriveWalk& walk);
  // Opens the located host entry (a regular file reached through links inside the drive).
  FsOutcome OpenHostEntry(Located& located, const HostEntry& entry, OpenAccess access,
                          FileHandle& handle);

  std::vector<Drive> drives_;  // 26, A first
  StandInFiles stand_ins_;
  char current_drive_ = 'C';
  std::unordered_set<FileHandle> open_files_;
};

}  // namespace marvoc
