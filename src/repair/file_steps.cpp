#include "repair/file_steps.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "posix/write_all.h"

namespace marvoc::repair {

int WriteFully(int fd, std::span<const std::uint8_t> bytes) {
  return posix::WriteAll(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

long long ReadAt(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

int SyncFile(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

namespace {

// Copies each extended attribute that the target's file system and the user's rights allow.
void CopyExtendedAttributes(int from_fd, int to_fd) {
  const ssize_t list_size = ::flistxattr(from_fd, nullptr, 0);
  if (list_size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(list_size));
  const ssize_t got = ::flistxattr(from_fd, names.data(), names.size());
  if (got <= 0) return;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t size = ::fgetxattr(from_fd, name, nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t read = ::fgetxattr(from_fd, name, value.data(), value.size());
    if (read < 0) continue;
    // ENOTSUP, EPERM, EACCES, ENOSPC: an attribute this place or user cannot carry.
    (void)::fsetxattr(to_fd, name, value.data(), static_cast<std::size_t>(read), 0);
  }
}

}  // namespace

int CopyAttributes(int from_fd, const struct stat& from, int to_fd) {
  struct stat now {};
  if (::fstat(to_fd, &now) != 0) return errno;
  if ((now.st_uid != from.st_uid || now.st_gid != from.st_gid) &&
      ::fchown(to_fd, from.st_uid, from.st_gid) != 0) {
    return errno;
  }
  // After fchown, which clears the set-user and set-group bits.
  if (::fchmod(to_fd, from.st_mode & 07777) != 0) return errno;
  CopyExtendedAttributes(from_fd, to_fd);
  return 0;
}

int CopyTimes(const struct stat& from, int fd) {
  const struct timespec times[2] = {from.st_atim, from.st_mtim};
  return ::futimens(fd, times) == 0 ? 0 : errno;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace marvoc::repair
