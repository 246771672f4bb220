#include "linux_fs/drive_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

namespace marvoc {
namespace {

// As many links as the kernel follows in one path lookup.
constexpr int kMaxLinks = 40;
constexpr int kPathFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
// The way to a drive's root may hold links: it is followed as the host follows it.
constexpr int kRootFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The target of the link open as `link_fd` (an O_PATH descriptor of the link itself).
int ReadLinkTarget(int link_fd, std::string& target) {
  char buffer[PATH_MAX];
  const ssize_t length = readlinkat(link_fd, "", buffer, sizeof buffer);
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) == sizeof buffer) return ENAMETOOLONG;
  target.assign(buffer, static_cast<std::size_t>(length));
  return 0;
}

// Opens `name` (relative to `at`) with `flags` and tells what it is; `fd` is -1 on failure.
int OpenWithStatus(int at, const char* name, int flags, int& fd, struct stat& status) {
  fd = openat(at, name, flags);
  if (fd < 0) return errno;
  if (fstat(fd, &status) == 0) return 0;
  const int error_number = errno;
  close(fd);
  fd = -1;
  return error_number;
}

}  // namespace

DriveWalk::~DriveWalk() { Clear(); }

DriveWalk::DriveWalk(DriveWalk&& other) noexcept { *this = std::move(other); }

DriveWalk& DriveWalk::operator=(DriveWalk&& other) noexcept {
  if (this != &other) {
    Clear();
    fds_ = std::move(other.fds_);
    other.fds_.clear();
    root_index_ = other.root_index_;
    root_device_ = other.root_device_;
    root_inode_ = other.root_inode_;
  }
  return *this;
}

void DriveWalk::Clear() {
  for (int fd : fds_) close(fd);
  fds_.clear();
}

// One component at a time, following links as a path lookup does: a root whose path is longer
// than the host takes in one call (PATH_MAX) is reached all the same.
int DriveWalk::Start(const std::string& root_path) {
  Clear();
  int fd;
  struct stat status;
  const bool absolute = !root_path.empty() && root_path.front() == '/';
  int error_number = OpenWithStatus(AT_FDCWD, absolute ? "/" : ".", kRootFlags, fd, status);
  std::string_view rest = root_path;
  while (error_number == 0 && !rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string component(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (component.empty() || component == ".") continue;
    const int directory_fd = fd;
    error_number = OpenWithStatus(directory_fd, component.c_str(), kRootFlags, fd, status);
    close(directory_fd);
  }
  if (error_number != 0) return error_number;
  fds_.push_back(fd);
  root_index_ = 0;
  root_device_ = status.st_dev;
  root_inode_ = status.st_ino;
  return 0;
}

int DriveWalk::CopyTo(DriveWalk& copy) const {
  copy.Clear();
  for (int fd : fds_) {
    const int duplicate = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
      const int error_number = errno;
      copy.Clear();
      return error_number;
    }
    copy.fds_.push_back(duplicate);
  }
  copy.root_index_ = root_index_;
  copy.root_device_ = root_device_;
  copy.root_inode_ = root_inode_;
  return 0;
}

int DriveWalk::Enter(const std::string& host_name) {
  links_followed_ = 0;
  if (const int error_number = StepInto(host_name); error_number != 0) return error_number;
  return Settle();
}

int DriveWalk::Resolve(const std::string& host_name, std::string& final_name) {
  links_followed_ = 0;
  std::string name = host_name;
  while (name != ".") {
    int fd;
    struct stat status;
    if (const int error_number = OpenWithStatus(this->fd(), name.c_str(), kPathFlags, fd, status);
        error_number != 0) {
      if (error_number != ENOENT) return error_number;
      break;  // a missing entry: the caller finds it missing when it looks
    }
    const bool is_link = S_ISLNK(status.st_mode);
    std::string target;
    const int error_number = is_link ? ReadLinkTarget(fd, target) : 0;
    close(fd);
    if (!is_link) break;
    if (error_number != 0) return error_number;
    if (++links_followed_ > kMaxLinks) return ELOOP;
    if (const int walked = WalkTargetDirectories(target, name); walked != 0) return walked;
    if (name == "..") {
      if (const int up = StepUp(); up != 0) return up;
      name = ".";
    }
  }
  final_name = name;
  return Settle();
}

// The walk must end inside the root; what an absolute link's walk held above it is let go.
int DriveWalk::Settle() {
  if (root_index_ == kOutside) return EXDEV;
  for (std::size_t i = 0; i < root_index_; ++i) close(fds_[i]);
  fds_.erase(fds_.begin(), fds_.begin() + static_cast<std::ptrdiff_t>(root_index_));
  root_index_ = 0;
  return 0;
}

int DriveWalk::StepUp() {
  if (root_index_ != kOutside && fds_.size() - 1 == root_index_) return EXDEV;
  if (fds_.size() > 1) {  // "/.." is "/"
    close(fds_.back());
    fds_.pop_back();
  }
  return 0;
}

int DriveWalk::StepInto(const std::string& host_name) {
  int fd;
  struct stat status;
  if (const int error_number =
          OpenWithStatus(this->fd(), host_name.c_str(), kPathFlags, fd, status);
      error_number != 0) {
    return error_number;
  }
  if (S_ISDIR(status.st_mode)) return Push(fd, status);
  if (!S_ISLNK(status.st_mode)) {
    close(fd);
    return ENOTDIR;
  }
  std::string target;
  const int error_number = ReadLinkTarget(fd, target);
  close(fd);
  if (error_number != 0) return error_number;
  if (++links_followed_ > kMaxLinks) return ELOOP;
  std::string last;
  if (const int walked = WalkTargetDirectories(target, last); walked != 0) return walked;
  if (last == ".") return 0;
  if (last == "..") return StepUp();
  return StepInto(last);
}

int DriveWalk::Push(int fd, const struct stat& status) {
  fds_.push_back(fd);
  if (root_index_ == kOutside && status.st_dev == root_device_ && status.st_ino == root_inode_) {
    root_index_ = fds_.size() - 1;
  }
  return 0;
}

int DriveWalk::RestartAtHostRoot() {
  int fd;
  struct stat status;
  if (const int error_number = OpenWithStatus(AT_FDCWD, "/", kRootFlags, fd, status);
      error_number != 0) {
    return error_number;
  }
  Clear();
  root_index_ = kOutside;
  return Push(fd, status);
}

// Walks every component of `target` but the last, which is left in `last` ("." when there is
// none: a target of "/" or of dots and separators only).
int DriveWalk::WalkTargetDirectories(const std::string& target, std::string& last) {
  if (target.empty()) return ENOENT;
  if (target.front() == '/') {
    if (const int error_number = RestartAtHostRoot(); error_number != 0) return error_number;
  }
  std::vector<std::string_view> parts;
  std::string_view rest = target;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  last = ".";
  if (parts.empty()) return 0;
  last = std::string(parts.back());
  parts.pop_back();
  for (std::string_view part : parts) {
    const int error_number = part == ".." ? StepUp() : StepInto(std::string(part));
    if (error_number != 0) return error_number;
  }
  return 0;
}

}  // namespace marvoc
