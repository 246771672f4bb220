#pragma once
// An in-memory FileSystem for tests: lettered drives (C exists and is current at the start),
// per-drive current directories, directories and files with contents and FAT attributes,
// 8.3 wildcard search, open handles with access modes, and free-space figures.
//
// The seam's operations read names exactly as the host file system does (the contract suite,
// file_system_contract_test.cpp, holds both to the same outcomes): full names walked one
// component at a time, names matched exactly, nothing above a root.
//
// Paths given to the set-up and inspection helpers are read more freely: an optional "X:",
// separators "\" or "/", absolute or relative to the drive's current directory, "." and "..",
// without regard to the case of a-z. Stored names are upper case.
//
// Every outcome can be injected: FailNext makes the next call of an operation fail (queued in
// order), SetFault makes every call of an operation on one path fail until ClearFaults, and
// BeforeNext lets another program change the files just before the next call of an operation.
// Files that Create makes are marked as held (IsHeld): a host keeps them in memory, on no disk.
// The double records creates, deletes, opens and directory changes so tests can check what was
// touched.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system/file_system.h"

namespace marvoc {

enum class FsOperation {
  kSetCurrentDirectory,
  kGetCurrentDirectory,
  kFindFirst,
  kFindNext,
  kGetFreeSpace,
  kOpen,
  kCreate,
  kReadAt,
  kClose,
  kDelete,
};

struct OpenRecord {
  std::string full_name;  // as the caller passed it
  OpenAccess access;
  FsOutcome outcome;
  friend bool operator==(const OpenRecord&, const OpenRecord&) = default;
};

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // --- Set-up -------------------------------------------------------------------------------
  // Adds an empty drive (its root is its current directory). Drive C exists from the start.
  void AddDrive(char letter);
  void SetCurrentDrive(char letter);
  // Creates the directory and any missing parents.
  void AddDirectory(std::string_view path, std::uint8_t attributes = attribute::kDirectory);
  // Creates or replaces a file; missing parent directories are created.
  void AddFile(std::string_view path, std::string_view contents = {}, std::uint8_t attributes = 0);
  // Puts a new file in the place of an existing one, as another program that renames its own
  // file over it would: handles of the old file keep the old one.
  void ReplaceFile(std::string_view path, std::string_view contents);
  // Whether entries can be made in (and removed from) a directory; they can by default.
  void SetWritable(std::string_view path, bool writable);
  // Changes an existing file's contents (and so its size); open handles see the change.
  void SetContents(std::string_view path, std::string_view contents);
  void SetAttributes(std::string_view path, std::uint8_t attributes);
  void SetFreeSpace(char letter, FreeSpace space);
  // The most handles open at once; further opens give kTooManyHandles.
  void SetHandleLimit(std::size_t limit) { handle_limit_ = limit; }
  // The host directory a drive's root stands for in HostPath ("/drive-c" unless set).
  void SetHostRoot(char letter, std::string root);
  // Whether non-root directories list their "." and ".." entries (they do by default).
  void set_dot_entries(bool listed) { dot_entries_ = listed; }

  // --- Faults -------------------------------------------------------------------------------
  void FailNext(FsOperation operation, FsOutcome outcome);
  // `path` is compared with the operation's target: the file or directory named (for FindFirst
  // the pattern's full name, for ReadAt and Close the handle's file, for the drive queries
  // "X:"), after reading it as a path and upper-casing it.
  void SetFault(FsOperation operation, std::string_view path, FsOutcome outcome);
  void ClearFaults();
  // Runs `action` when the next call of `operation` begins (before its fault, if any): another
  // program acting on the files between two calls of the program under test.
  void BeforeNext(FsOperation operation, std::function<void()> action);

  // --- Inspection ---------------------------------------------------------------------------
  bool Exists(std::string_view path) const;
  // Whether the file at the path is one that Create made, which a host holds in memory only:
  // another program would not see it.
  bool IsHeld(std::string_view path) const;
  // The file's contents; nullopt when there is no such file.
  std::optional<std::string> Contents(std::string_view path) const;
  std::optional<std::uint8_t> Attributes(std::string_view path) const;
  // The current directory of a drive as GetCurrentDirectory reports it.
  std::string CurrentDirectoryOf(char letter) const;
  const std::vector<std::string>& creates() const { return creates_; }
  const std::vector<std::string>& deletes() const { return deletes_; }
  const std::vector<OpenRecord>& opens() const { return opens_; }
  // Every text SetCurrentDirectory was given, as given.
  const std::vector<std::string>& directory_changes() const { return directory_changes_; }
  std::size_t open_handle_count() const { return handles_.size(); }
  std::size_t read_calls() const { return read_calls_; }
  // How many times FindFirst was called.
  std::size_t find_first_calls() const { return find_first_calls_; }

  // --- FileSystem ---------------------------------------------------------------------------
  FsOutcome SetCurrentDirectory(std::string_view path) override;
  char CurrentDrive() override;
  FsOutcome GetCurrentDirectory(int drive_number, std::string& directory) override;
  FsOutcome FindFirst(std::string_view full_name, std::uint8_t attribute_mask, FindCursor& cursor,
                      DirectoryEntry& entry) override;
  FsOutcome FindNext(FindCursor& cursor, DirectoryEntry& entry) override;
  FsOutcome GetFreeSpace(int drive_number, FreeSpace& space) override;
  // The drive's host root, then the components as stored ("/drive-c/ROMS/GAME.NES").
  FsOutcome HostPath(std::string_view full_name, std::string& host_path) override;
  FsOutcome Open(std::string_view full_name, OpenAccess access, FileHandle& handle) override;
  FsOutcome Create(std::string_view full_name, FileIdentity& made) override;
  FsOutcome Identify(FileHandle handle, FileIdentity& identity) override;
  FsOutcome ReadAt(FileHandle handle, std::uint64_t offset, std::span<std::uint8_t> buffer,
                   std::size_t& got) override;
  FsOutcome Close(FileHandle handle) override;
  FsOutcome Delete(std::string_view full_name) override;
  // Faults and records as Delete; needs no permission on the directory.
  FsOutcome DeleteCreated(std::string_view full_name, const FileIdentity& made) override;

 private:
  struct Node;
  struct Drive;
  struct Path {
    int drive = 0;                        // 0-25
    std::vector<std::string> components;  // upper case, from the root, no "." or ".."
  };
  struct Handle {
    std::shared_ptr<Node> node;
    OpenAccess access;
    std::string key;  // the file's path key, for faults
  };

  // Reads `text` as a path; kNoSuchDrive or kPathNotFound (a ".." above the root).
  FsOutcome ParsePath(std::string_view text, Path& path) const;
  static std::string Key(const Path& path);
  // The node at the path, or nullptr.
  std::shared_ptr<Node> Find(const Path& path) const;
  // A full name taken apart and found the way a host finds it: the drive, then each directory
  // in turn (plain components only, matched exactly), then the last component as given.
  struct Located;
  FsOutcome Locate(std::string_view full_name, Located& located) const;
  // The operation's fault, then the entry the full name names, found as Locate finds it;
  // kFileNotFound when there is none.
  FsOutcome LocateFile(FsOperation operation, std::string_view full_name, Located& located,
                       std::shared_ptr<Node>& node);
  // Removes the located node and records the delete.
  void Remove(std::string_view full_name, Located& located, const std::shared_ptr<Node>& node);
  // 0-25 for a drive that exists, any letter case; -1 for none.
  int DriveNumberOf(char letter) const;
  Path MustParse(std::string_view text) const;
  std::shared_ptr<Node> MustFind(std::string_view text) const;
  std::shared_ptr<Node> MakeDirectories(const Path& path, std::size_t count);
  // The injected fault for this call, or kOk. `key` is the target's path key (may be empty).
  FsOutcome TakeFault(FsOperation operation, const std::string& key);
  std::string KeyOf(std::string_view text) const;

  std::array<std::unique_ptr<Drive>, 26> drives_;
  std::map<char, std::string> host_roots_;  // HostPath's roots, by drive letter
  int current_drive_ = 2;
  std::map<FileHandle, Handle> handles_;
  FileHandle next_handle_ = 5;
  std::size_t handle_limit_ = 64;
  bool dot_entries_ = true;
  std::map<FsOperation, std::deque<FsOutcome>> next_faults_;
  std::map<std::pair<FsOperation, std::string>, FsOutcome> path_faults_;
  std::map<FsOperation, std::function<void()>> next_actions_;
  std::vector<std::string> creates_;
  std::vector<std::string> deletes_;
  std::vector<OpenRecord> opens_;
  std::vector<std::string> directory_changes_;
  std::size_t read_calls_ = 0;
  std::size_t find_first_calls_ = 0;
};

}  // namespace marvoc
