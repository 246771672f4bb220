#pragma once
// Files created under names the host cannot hold as themselves (an upper-case 8.3 name with a
// blank or a byte of 128 and up: the host would list it under an alias only). Such a file is
// never made on disk: it is kept here, empty, by the directory it was created in (known by its
// device and inode) and its name there, until it is removed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "file_system/file_system.h"

namespace marvoc {

// True for a name that Create is given and that the host cannot hold as itself.
bool NeedsStandIn(std::string_view name);

class StandInFiles {
 public:
  // Makes the file `name` in the directory open as `directory_fd`: kOk with its identity, or
  // kFileExists. kAccessDenied when the directory cannot be told.
  FsOutcome Create(int directory_fd, const std::string& name, FileIdentity& made);
  // The identity of the file `name` in that directory, if there is one.
  std::optional<FileIdentity> Find(int directory_fd, const std::string& name) const;
  // Removes the file `name` of that directory; when `only` is given, only if it is that file.
  bool Remove(int directory_fd, const std::string& name, const FileIdentity* only = nullptr);
  // The names kept for that directory, in byte order.
  std::vector<std::string> NamesIn(int directory_fd) const;

  // Opens the file `identity` names: an empty file in memory, which is what the stand-in holds.
  // Returns the handle's descriptor, or -1 with errno set.
  int Open(const FileIdentity& identity);
  // The identity of a handle this object opened, if it is one.
  std::optional<FileIdentity> IdentityOf(int fd) const;
  // Forgets a handle this object opened, when it is closed.
  void Closed(int fd) { handles_.erase(fd); }

 private:
  struct Key {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string name;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  static std::optional<Key> KeyAt(int directory_fd, const std::string& name);

  std::map<Key, std::uint64_t> files_;  // each with its serial number
  std::uint64_t next_serial_ = 1;
  std::unordered_map<int, FileIdentity> handles_;
};

}  // namespace marvoc
