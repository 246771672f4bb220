#include "linux_fs/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "linux_fs/host_directory.h"
#include "linux_fs/host_errors.h"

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

FsOutcome OpenedFileKind(int stat_error, mode_t mode) {
  if (stat_error != 0) return OutcomeFromErrno(stat_error, ErrnoContext::kLastComponent);
  if (S_ISDIR(mode)) return FsOutcome::kIsDirectory;
  return S_ISREG(mode) ? FsOutcome::kOk : FsOutcome::kAccessDenied;
}

FsOutcome OpenRegularFile(int directory_fd, const std::string& host_name, OpenAccess access,
                          int& fd) {
  const int flags = access == OpenAccess::kReadOnly    ? O_RDONLY
                    : access == OpenAccess::kWriteOnly ? O_WRONLY
                                                       : O_RDWR;
  fd = openat(directory_fd, host_name.c_str(), flags | kFileFlags);
  if (fd < 0) return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
  struct stat status {};
  const int stat_error = fstat(fd, &status) == 0 ? 0 : errno;
  const FsOutcome kind = OpenedFileKind(stat_error, status.st_mode);
  if (kind != FsOutcome::kOk) {
    close(fd);
    fd = -1;
  }
  return kind;
}

FsOutcome EntryRoomRefusal(const EntryRoom& room) {
  if (room.read_only) return FsOutcome::kWriteProtected;
  // A file system that counts no entries (entries == 0) has no fixed number of them.
  if (room.entries != 0 && room.free_entries == 0) return FsOutcome::kDirectoryFull;
  return FsOutcome::kOk;
}

FsOutcome CreateRefusal(int directory_fd) {
  // The checks a create meets, in its order: permission (a read-only mount answers EROFS
  // here already), then room for the new entry.
  if (faccessat(directory_fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    return OutcomeFromErrno(errno, ErrnoContext::kCreate);
  }
  struct statvfs status;
  if (fstatvfs(directory_fd, &status) != 0) return OutcomeFromErrno(errno, ErrnoContext::kCreate);
  // The entries kept back for the superuser are free to one with its privileges.
  const bool privileged = geteuid() == 0;
  return EntryRoomRefusal({(status.f_flag & ST_RDONLY) != 0, status.f_files,
                           privileged ? status.f_ffree : status.f_favail});
}

}  // namespace marvoc
