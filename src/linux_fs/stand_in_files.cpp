#include "linux_fs/stand_in_files.h"

#include <sys/mman.h>

#include <limits>

#include "file_system/dos_characters.h"
#include "linux_fs/host_identity.h"
#include "linux_fs/short_names.h"

namespace marvoc {
namespace {

// No device has this number: a stand-in's identity is never a host file's.
constexpr std::uint64_t kStandInVolume = std::numeric_limits<std::uint64_t>::max();

}  // namespace

bool NeedsStandIn(std::string_view name) {
  std::string plain(name);
  bool unstorable = false;
  for (char& c : plain) {
    if (c == ' ' || static_cast<unsigned char>(c) >= 128) {
      c = 'X';
      unstorable = true;
    }
  }
  return unstorable && IsValidShortName(plain) && plain == UpperCaseAscii(plain);
}

bool IsCreatableName(std::string_view name) {
  return NeedsStandIn(name) || (IsValidShortName(name) && name == UpperCaseAscii(name));
}

std::optional<StandInFiles::Key> StandInFiles::KeyAt(int directory_fd, const std::string& name) {
  FileIdentity here;
  if (HostIdentity(directory_fd, "", here) != 0) return std::nullopt;
  return Key{here.volume, here.file, here.generation, name};
}

FsOutcome StandInFiles::Create(int directory_fd, const std::string& name, FileIdentity& made) {
  std::optional<Key> key = KeyAt(directory_fd, name);
  if (!key) return FsOutcome::kAccessDenied;
  auto [place, inserted] = files_.try_emplace(*std::move(key), next_serial_);
  if (!inserted) return FsOutcome::kFileExists;
  made = FileIdentity{kStandInVolume, next_serial_++, 0};
  return FsOutcome::kOk;
}

std::optional<FileIdentity> StandInFiles::Find(int directory_fd, const std::string& name) const {
  std::optional<Key> key = KeyAt(directory_fd, name);
  if (!key) return std::nullopt;
  auto found = files_.find(*key);
  if (found == files_.end()) return std::nullopt;
  return FileIdentity{kStandInVolume, found->second, 0};
}

bool StandInFiles::Remove(int directory_fd, const std::string& name, const FileIdentity* only) {
  std::optional<Key> key = KeyAt(directory_fd, name);
  if (!key) return false;
  auto found = files_.find(*key);
  if (found == files_.end()) return false;
  if (only != nullptr && *only != FileIdentity{kStandInVolume, found->second, 0}) return false;
  files_.erase(found);
  return true;
}

std::vector<std::string> StandInFiles::NamesIn(int directory_fd) const {
  std::vector<std::string> names;
  std::optional<Key> here = KeyAt(directory_fd, "");
  if (!here) return names;
  for (auto it = files_.lower_bound(*here);
       it != files_.end() && it->first.volume == here->volume &&
       it->first.directory == here->directory && it->first.generation == here->generation;
       ++it) {
    names.push_back(it->first.name);
  }
  return names;
}

int StandInFiles::Open(const FileIdentity& identity) {
  const int fd = memfd_create("marvoc-unstored", MFD_CLOEXEC);  // empty, like the file
  if (fd >= 0) handles_[fd] = identity;
  return fd;
}

std::optional<FileIdentity> StandInFiles::IdentityOf(int fd) const {
  auto found = handles_.find(fd);
  if (found == handles_.end()) return std::nullopt;
  return found->second;
}

}  // namespace marvoc
