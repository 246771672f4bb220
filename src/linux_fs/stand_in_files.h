#pragma once
// The files that creates make. None is ever made on disk: another program could swap its own
// file in under the name between any look at the entry and its removal, and Linux has no
// "remove only if it is still this file". So each is kept here, empty, by the directory it was
// created in (known by its identity, birth time included, so that a directory made later in
// the place of a removed one never holds it) and its name there, until it is removed. Names
// the host could not even hold as themselves (a blank or a byte of 128 and up) are kept the
// same way.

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
// True for a name a create may make: an upper-case 8.3 name, or one of those the host cannot
// hold.
bool IsCreatableName(std::string_view name);

class StandInFiles {
 public:
  // Makes the file `name` in the directory open as `directory_fd`: kOk with its identity, or
  // kFileExists. kAccessDenied when the directory cannot be told.
  FsOutcome Create(int directory_fd, const std::string& name, FileIdentity& made);
  // The identity of the file `name` in that directory, if there is one.
  std::optional<FileIdentity> Find(int directory_fd, const std::string& name) const;
  // Removes the file `name` of that directory; when `only` is given, only if it is that file.
  // Only memory changes: nothing on the host is touched.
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
    std::uint64_t volume = 0;  // the directory's identity
    std::uint64_t directory = 0;
    std::uint64_t generation = 0;
    std::string name;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  static std::optional<Key> KeyAt(int directory_fd, const std::string& name);

  std::map<Key, std::uint64_t> files_;  // each with its serial number
  std::uint64_t next_serial_ = 1;
  std::unordered_map<int, FileIdentity> handles_;
};

}  // namespace marvoc
