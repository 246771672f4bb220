#include "linux_fs/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "linux_fs/host_errors.h"
#include "linux_fs/name_sort.h"
#include "linux_fs/short_names.h"

namespace marvoc {

HostDirectory::~HostDirectory() {
  if (fd_ >= 0) close(fd_);
}

FsOutcome HostDirectory::Read(const DriveWalk& walk) {
  if (const int error_number = walk.CopyTo(walk_); error_number != 0) {
    return OutcomeFromErrno(error_number, ErrnoContext::kDirectory);
  }
  int fd = openat(walk.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return OutcomeFromErrno(errno, ErrnoContext::kDirectory);
  int listing_fd = dup(fd);
  if (listing_fd < 0) {
    int error_number = errno;
    close(fd);
    return OutcomeFromErrno(error_number, ErrnoContext::kDirectory);
  }
  DIR* dir = fdopendir(listing_fd);
  if (dir == nullptr) {
    int error_number = errno;
    close(listing_fd);
    close(fd);
    return OutcomeFromErrno(error_number, ErrnoContext::kDirectory);
  }
  // Each name with its type (the type readdir gives costs nothing). The directory's size hints
  // at the room needed: room reserved but never filled costs no memory.
  std::vector<std::pair<std::string, unsigned char>> read;
  struct stat status;
  if (fstat(fd, &status) == 0 && status.st_size > 0) {
    read.reserve(std::min<std::size_t>(static_cast<std::size_t>(status.st_size) / 16, 1 << 20));
  }
  errno = 0;
  while (dirent* item = readdir(dir)) {
    std::string_view name = item->d_name;
    if (name != "." && name != "..") read.emplace_back(name, item->d_type);
    errno = 0;
  }
  int error_number = errno;
  closedir(dir);
  if (error_number != 0) {
    close(fd);
    return OutcomeFromErrno(error_number, ErrnoContext::kDirectory);
  }

  std::vector<std::string_view> unsorted;
  unsorted.reserve(read.size());
  for (const auto& [name, type] : read) unsorted.push_back(name);
  const std::vector<std::uint32_t> order = OrderByName(unsorted);
  std::vector<std::string> names;
  names.reserve(read.size());
  for (std::uint32_t i : order) names.push_back(std::move(read[i].first));
  std::vector<std::string> short_names = AssignShortNames(names);
  entries_.clear();
  entries_.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    entries_.push_back({std::move(names[i]), std::move(short_names[i]), read[order[i]].second});
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return FsOutcome::kOk;
}

const HostEntry* HostDirectory::Find(std::string_view short_name) const {
  for (const HostEntry& entry : entries_) {
    if (entry.short_name == short_name) return &entry;
  }
  return nullptr;
}

bool IsReadOnlyForUser(int dir_fd, const std::string& host_name, unsigned mode) {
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
  if (fstatat(fd_, entry.host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return attributes | attribute::kSystem;
  }
  int directory_fd = fd_;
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
