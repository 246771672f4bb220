#include "linux_fs/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "linux_fs/host_errors.h"
#include "linux_fs/name_sort.h"
#include "linux_fs/short_names.h"
#include "posix/directory_entries.h"

namespace marvoc {

namespace {

// A directory's names as readdir gives them: each into one block, NUL after it, with its place
// and its type (the type readdir gives costs nothing).
struct ReadNames {
  struct Name {
    std::uint32_t offset;
    std::uint32_t size;
    unsigned char type;
  };
  std::vector<char> block;
  std::vector<Name> names;
};

// Reads every name of the directory open as `fd` but "." and ".."; 0 or an errno value.
// `size_hint` is the directory's size, which bounds the room the names need: room reserved but
// never filled costs no memory.
int ReadAllNames(int fd, std::size_t size_hint, ReadNames& read) {
  posix::DirectoryEntries listing(fd);
  if (listing.error() != 0) return listing.error();
  if (size_hint > 0) {
    const std::size_t size = std::min<std::size_t>(size_hint, 1u << 30);
    read.block.reserve(size);
    read.names.reserve(size / 32);
  }
  while (const dirent* item = listing.Next()) {
    const std::string_view name = item->d_name;
    if (read.block.size() + name.size() + 1 > std::numeric_limits<std::uint32_t>::max()) {
      return ENOMEM;
    }
    read.names.push_back(ReadNames::Name{static_cast<std::uint32_t>(read.block.size()),
                                         static_cast<std::uint32_t>(name.size()), item->d_type});
    read.block.insert(read.block.end(), name.begin(), name.end());
    read.block.push_back('\0');
  }
  return listing.error();
}

// The names again, in host-name order, into `names` (each followed by a NUL): everything after
// the sort goes through them in that order, and now reads the block from start to end rather
// than all over it. `sorted` views them, `types` holds their types.
void SortNames(const ReadNames& read, std::vector<char>& names,
               std::vector<std::string_view>& sorted, std::vector<unsigned char>& types) {
  std::vector<std::string_view> unsorted;
  unsorted.reserve(read.names.size());
  for (const ReadNames::Name& name : read.names) {
    unsorted.emplace_back(read.block.data() + name.offset, name.size);
  }
  const std::vector<std::uint32_t> order = OrderByName(unsorted);
  names.resize(read.block.size());
  sorted.reserve(read.names.size());
  types.reserve(read.names.size());
  char* at = names.data();
  for (const std::uint32_t i : order) {
    std::memcpy(at, unsorted[i].data(), unsorted[i].size() + 1);
    sorted.emplace_back(at, unsorted[i].size());
    types.push_back(read.names[i].type);
    at += unsorted[i].size() + 1;
  }
}

}  // namespace

FsOutcome HostDirectory::Read(const DriveWalk& walk) {
  if (const int error_number = walk.CopyTo(walk_); error_number != 0) {
    return OutcomeFromErrno(error_number, ErrnoContext::kDirectory);
  }
  posix::Descriptor fd(openat(walk.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return OutcomeFromErrno(errno, ErrnoContext::kDirectory);
  std::vector<char> names;
  std::vector<std::string_view> sorted;
  std::vector<unsigned char> types;
  {
    ReadNames read;
    struct stat status;
    const std::size_t size_hint = fstat(fd.get(), &status) == 0 && status.st_size > 0
                                      ? static_cast<std::size_t>(status.st_size)
                                      : 0;
    if (const int error_number = ReadAllNames(fd.get(), size_hint, read); error_number != 0) {
      return OutcomeFromErrno(error_number, ErrnoContext::kDirectory);
    }
    SortNames(read, names, sorted, types);
  }  // the names as read are let go before the short names are made
  const std::vector<ShortName> short_names = AssignShortNames(sorted);
  entries_.clear();
  entries_.reserve(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    entries_.push_back(HostEntry{HostName(sorted[i].data(), sorted[i].size()),
                                 std::string(short_names[i].view()), types[i]});
  }
  names_ = std::move(names);  // the views stay valid: moving a vector keeps its storage
  fd_ = std::move(fd);
  return FsOutcome::kOk;
}

const HostEntry* HostDirectory::Find(std::string_view short_name) const {
  for (const HostEntry& entry : entries_) {
    if (entry.short_name == short_name) return &entry;
  }
  return nullptr;
}

bool IsReadOnlyForUser(int dir_fd, const std::string& host_name, unsigned mode) {
  // Mode 0444 is read-only here even for root, whom faccessat would let write. With any write bit
  // set the host decides, and a failed check, as for a vanished file, also counts as read-only.
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return faccessat(dir_fd, host_name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0;
}

std::uint8_t HostDirectory::Attributes(const HostEntry& entry, bool read_only_of_files) const {
  std::uint8_t attributes = 0;
  if (!entry.host_name.empty() && entry.host_name[0] == '.') attributes |= attribute::kHidden;
  switch (entry.type) {
    case DT_DIR:
      return attributes | attribute::kDirectory;
    case DT_REG:
      if (!read_only_of_files) return attributes | attribute::kArchive;
      break;
    case DT_LNK:
    case DT_UNKNOWN:
      break;  // the entry itself says
    default:
      return attributes | attribute::kSystem;
  }
  struct stat status;
  if (fstatat(fd_.get(), entry.host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return attributes | attribute::kSystem;
  }
  int directory_fd = fd_.get();
  std::string name = entry.host_name;
  DriveWalk target;
  if (S_ISLNK(status.st_mode)) {
    // Followed through the walk: a link that leads out of the drive or nowhere is no use.
    if (walk_.CopyTo(target) != 0 || target.Resolve(entry.host_name, name) != 0 ||
        fstatat(target.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return attributes | attribute::kSystem;
    }
    directory_fd = target.fd();
  }
  if (S_ISDIR(status.st_mode)) return attributes | attribute::kDirectory;
  if (!S_ISREG(status.st_mode)) return attributes | attribute::kSystem;
  attributes |= attribute::kArchive;
  if (read_only_of_files && IsReadOnlyForUser(directory_fd, name, status.st_mode)) {
    attributes |= attribute::kReadOnly;
  }
  return attributes;
}

}  // namespace marvoc
