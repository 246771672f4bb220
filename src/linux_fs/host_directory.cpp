#include "linux_fs/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "linux_fs/host_errors.h"
#include "linux_fs/short_names.h"

namespace marvoc {

namespace {

bool MayBeLink(unsigned char type) { return type == DT_LNK || type == DT_UNKNOWN; }

// True when the entry is a symbolic link whose target is missing or lies outside
// `canonical_root`. Other entries never leave the root: their path is built from names below it.
bool LeavesRoot(int dir_fd, const std::string& host_path, const std::string& host_name,
                const std::string& canonical_root) {
  struct stat status;
  if (fstatat(dir_fd, host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISLNK(status.st_mode)) {
    return false;
  }
  char resolved[PATH_MAX];
  std::string link_path = host_path;
  if (link_path != "/") link_path.push_back('/');
  link_path.append(host_name);
  if (realpath(link_path.c_str(), resolved) == nullptr) return true;
  const std::string_view target = resolved;
  if (canonical_root == "/") return false;
  return !(target == canonical_root ||
           (target.starts_with(canonical_root) && target[canonical_root.size()] == '/'));
}

}  // namespace

HostDirectory::~HostDirectory() {
  if (fd_ >= 0) close(fd_);
}

FsOutcome HostDirectory::Read(const std::string& host_path, const std::string& canonical_root) {
  int fd = open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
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
  // Each name with its type (the type readdir gives costs nothing).
  std::vector<std::pair<std::string, unsigned char>> read;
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

  std::sort(read.begin(), read.end());
  std::vector<std::string> names;
  names.reserve(read.size());
  for (auto& [name, maybe_link] : read) names.push_back(std::move(name));
  std::vector<std::string> short_names = AssignShortNames(names);
  entries_.clear();
  entries_.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const unsigned char type = read[i].second;
    const bool leaves_root = MayBeLink(type) && LeavesRoot(fd, host_path, names[i], canonical_root);
    entries_.push_back({std::move(names[i]), std::move(short_names[i]), leaves_root, type});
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
  return faccessat(dir_fd, host_name.c_str(), W_OK, 0) != 0;
}

std::uint8_t HostDirectory::Attributes(const HostEntry& entry, bool read_only_of_files) const {
  std::uint8_t attributes = 0;
  if (!entry.host_name.empty() && entry.host_name[0] == '.') attributes |= attribute::kHidden;
  if (entry.leaves_root) return attributes | attribute::kSystem;
  if (entry.type == DT_DIR) return attributes | attribute::kDirectory;
  if (entry.type == DT_REG && !read_only_of_files) return attributes | attribute::kArchive;
  if (entry.type != DT_REG && !MayBeLink(entry.type)) return attributes | attribute::kSystem;
  // A link (inside the root) or a type the directory did not give: the entry itself says.
  struct stat status;
  if (fstatat(fd_, entry.host_name.c_str(), &status, 0) != 0) {
    return attributes | attribute::kSystem;
  }
  if (S_ISDIR(status.st_mode)) return attributes | attribute::kDirectory;
  if (!S_ISREG(status.st_mode)) return attributes | attribute::kSystem;
  attributes |= attribute::kArchive;
  if (read_only_of_files && IsReadOnlyForUser(fd_, entry.host_name, status.st_mode)) {
    attributes |= attribute::kReadOnly;
  }
  return attributes;
}

}  // namespace marvoc
