#pragma once
// One host directory read in full: its entries sorted by host name (byte order), each with the
// short name it is shown and matched under. Host names are only ever taken from entries read
// here, so no typed text reaches the host file system. A symbolic link counts only when it
// leads to a place inside the drive's root (see drive_walk.h): any other link is an entry of no
// use (system), so that no link leads out of a drive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system/file_system.h"
#include "linux_fs/drive_walk.h"
#include "posix/descriptor.h"

namespace marvoc {

// A host name kept in its directory's block of names (see HostDirectory): a view that serves as
// a C string too (a NUL follows every name in the block) and turns into a std::string for the
// calls that take one. Valid while the directory that read it holds its entries.
class HostName {
 public:
  HostName() = default;
  HostName(const char* data, std::size_t size) : data_(data), size_(size) {}

  const char* c_str() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return data_[i]; }
  std::string_view view() const { return std::string_view(data_, size_); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }

 private:
  const char* data_ = "";
  std::size_t size_ = 0;
};

struct HostEntry {
  HostName host_name;      // as stored on the host
  std::string short_name;  // upper-case 8.3 name or alias (short enough to need no allocation)
  unsigned char type = 0;  // the entry's type as the directory gave it (DT_*), 0 = not given
};

class HostDirectory {
 public:
  HostDirectory() = default;
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;

  // Reads the directory where `walk` stands (skipping "." and ".."). Errors map as a directory
  // of the path would: ENOENT/ENOTDIR are kPathNotFound, EACCES kAccessDenied, and so on.
  FsOutcome Read(const DriveWalk& walk);

  const std::vector<HostEntry>& entries() const { return entries_; }

  // The entry whose short name is `short_name` (upper case), if any.
  const HostEntry* Find(std::string_view short_name) const;

  // FAT attributes of an entry: directory 16 (never read-only: a directory's write permission
  // only decides whether entries can be made in it), regular file 32 (+1 when not writable, when
  // `read_only_of_files` asks: that costs two system calls), anything else (fifos, sockets,
  // devices, dangling links, links leading out of the root) system; +2 for names starting with
  // ".". Links inside the root are followed. The type the directory gave is used when it has
  // one, so a listing needs no system call per plain entry.
  std::uint8_t Attributes(const HostEntry& entry, bool read_only_of_files = true) const;

 private:
  posix::Descriptor fd_;  // the directory read, for the calls on its entries
  DriveWalk walk_;        // where the directory is, to follow its links from
  // Every host name of the directory, each followed by a NUL, in one allocation: a directory of
  // many thousands of names costs no allocation per name. The entries' names point into it.
  std::vector<char> names_;
  std::vector<HostEntry> entries_;
};

// True when a host file with this status counts as read-only: the user cannot write it, or no
// write permission bit is set at all (which keeps the attribute meaningful for a privileged
// user, who may write anything).
bool IsReadOnlyForUser(int dir_fd, const std::string& host_name, unsigned mode);

}  // namespace marvoc
