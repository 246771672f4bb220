#pragma once
// One host directory read in full: its entries sorted by host name (byte order), each with the
// short name it is shown and matched under. Host paths are only ever built from names read
// here, so no typed text reaches the host file system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace marvoc {

struct HostEntry {
  std::string host_name;   // as stored on the host
  std::string short_name;  // upper-case 8.3 name or alias
};

class HostDirectory {
 public:
  HostDirectory() = default;
  ~HostDirectory();
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;

  // Reads the directory at `host_path` (skipping "." and ".."). Errors map as a directory of
  // the path would: ENOENT/ENOTDIR are kPathNotFound, EACCES kAccessDenied, and so on.
  FsOutcome Read(const std::string& host_path);

  const std::vector<HostEntry>& entries() const { return entries_; }

  // The entry whose short name is `short_name` (upper case), if any.
  const HostEntry* Find(std::string_view short_name) const;

  // FAT attributes of an entry: directory 16 (+1 when not writable), regular file 32 (+1 when
  // not writable), anything else (fifos, sockets, devices, dangling links) system; +2 for names
  // starting with ".". Symbolic links are followed.
  std::uint8_t Attributes(const HostEntry& entry) const;

  // The directory's descriptor, for *at() calls on its entries.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::vector<HostEntry> entries_;
};

// True when a host file with this status counts as read-only: the user cannot write it, or no
// write permission bit is set at all (which keeps the attribute meaningful for a privileged
// user, who may write anything).
bool IsReadOnlyForUser(int dir_fd, const std::string& host_name, unsigned mode);

}  // namespace marvoc
