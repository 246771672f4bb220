/*
 * Translates a host errno value into the outcome a DOS-style caller sees. Most values map one to
 * one; for a few the context decides, as the same error means something else on a directory along
 * the way than on a new entry.
 */
#include "linux_fs/host_errors.h"

#include <cerrno>

namespace marvoc {

FsOutcome OutcomeFromErrno(int error_number, ErrnoContext context) {
  switch (error_number) {
    case EACCES:
    case EPERM:
      return FsOutcome::kAccessDenied;
    case ENOENT:
      return context == ErrnoContext::kDirectory ? FsOutcome::kPathNotFound
                                                 : FsOutcome::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return FsOutcome::kPathNotFound;
    case EIO:
      return FsOutcome::kDiskFailure;
    case ENOMEDIUM:
      return FsOutcome::kDriveNotReady;
    case EMEDIUMTYPE:
      return FsOutcome::kUnreadableMedium;
    case EROFS:
      return FsOutcome::kWriteProtected;
    case ENOSPC:
    case EDQUOT:
      // A full disk while making an entry reads as a full directory, elsewhere as a disk failure.
      return context == ErrnoContext::kCreate ? FsOutcome::kDirectoryFull
                                              : FsOutcome::kDiskFailure;
    case EMFILE:
    case ENFILE:
      return FsOutcome::kTooManyHandles;
    case ETXTBSY:
    case EBUSY:
      return FsOutcome::kSharingViolation;
    case EEXIST:
      return context == ErrnoContext::kCreate ? FsOutcome::kFileExists
                                              : FsOutcome::kAccessDenied;
    case EISDIR:
      return FsOutcome::kIsDirectory;
    default:
      // Unlisted values, EXDEV among them, land here; callers wanting another outcome test first.
      return FsOutcome::kAccessDenied;
  }
}

}  // namespace marvoc
