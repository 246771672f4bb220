#include "linux_fs/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "linux_fs/host_directory.h"
#include "linux_fs/host_errors.h"
#include "linux_fs/host_identity.h"

namespace marvoc {
namespace {

// O_NOFOLLOW: an entry swapped for a link since it was looked at is refused. O_NONBLOCK and
// O_NOCTTY: should a device be swapped in all the same, opening it neither waits nor takes a
// terminal.
constexpr int kFileFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

}  // namespace

FsOutcome CheckOpenable(int directory_fd, const std::string& host_name, OpenAccess access) {
  struct stat status;
  if (fstatat(directory_fd, host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
  }
  if (S_ISDIR(status.st_mode)) return FsOutcome::kIsDirectory;
  if (!S_ISREG(status.st_mode)) return FsOutcome::kAccessDenied;
  if (access != OpenAccess::kReadOnly &&
      IsReadOnlyForUser(directory_fd, host_name, status.st_mode)) {
    return FsOutcome::kAccessDenied;
  }
  return FsOutcome::kOk;
}

FsOutcome OpenRegularFile(int directory_fd, const std::string& host_name, OpenAccess access,
                          int& fd) {
  const int flags = access == OpenAccess::kReadOnly    ? O_RDONLY
                    : access == OpenAccess::kWriteOnly ? O_WRONLY
                                                       : O_RDWR;
  fd = openat(directory_fd, host_name.c_str(), flags | kFileFlags);
  if (fd < 0) return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool directory = S_ISDIR(status.st_mode);
    close(fd);
    fd = -1;
    return directory ? FsOutcome::kIsDirectory : FsOutcome::kAccessDenied;
  }
  return FsOutcome::kOk;
}

FsOutcome CreateRegularFile(int directory_fd, const std::string& host_name, FileIdentity& made) {
  const int fd =
      openat(directory_fd, host_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | kFileFlags, 0666);
  if (fd < 0) return OutcomeFromErrno(errno, ErrnoContext::kCreate);
  // An ordinary file, whatever the umask took away: the user can read, write and remove it.
  struct stat status;
  constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
  if (fstat(fd, &status) == 0 && (status.st_mode & kOwnerReadWrite) != kOwnerReadWrite) {
    fchmod(fd, (status.st_mode & 07777) | kOwnerReadWrite);
  }
  const int error_number = HostIdentity(fd, "", made);
  close(fd);
  if (error_number != 0) {
    // A file whose identity is unknown could never be told apart again: it is not kept.
    unlinkat(directory_fd, host_name.c_str(), 0);
    return OutcomeFromErrno(error_number, ErrnoContext::kCreate);
  }
  return FsOutcome::kOk;
}

FsOutcome DeleteIfSameFile(int directory_fd, const std::string& host_name,
                           const FileIdentity& made) {
  FileIdentity there;
  if (const int error_number = HostIdentity(directory_fd, host_name.c_str(), there);
      error_number != 0) {
    return OutcomeFromErrno(error_number, ErrnoContext::kLastComponent);
  }
  if (there != made) return FsOutcome::kFileNotFound;
  if (unlinkat(directory_fd, host_name.c_str(), 0) != 0) {
    return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
  }
  return FsOutcome::kOk;
}

}  // namespace marvoc
