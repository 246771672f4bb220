#include "linux_fs/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace marvoc {
namespace {

TEST(OutcomeFromErrno, MapsHostErrorsOntoTheConditionsTheProgramTellsApart) {
  using C = ErrnoContext;
  struct Case {
    int error_number;
    ErrnoContext context;
    FsOutcome outcome;
  };
  const Case cases[] = {
      {EACCES, C::kLastComponent, FsOutcome::kAccessDenied},
      {EPERM, C::kDirectory, FsOutcome::kAccessDenied},
      {ENOENT, C::kLastComponent, FsOutcome::kFileNotFound},
      {ENOENT, C::kCreate, FsOutcome::kFileNotFound},
      {ENOENT, C::kDirectory, FsOutcome::kPathNotFound},
      {ENOTDIR, C::kLastComponent, FsOutcome::kPathNotFound},
      {EIO, C::kLastComponent, FsOutcome::kDiskFailure},
      {ENOMEDIUM, C::kDirectory, FsOutcome::kDriveNotReady},
      {EMEDIUMTYPE, C::kDirectory, FsOutcome::kUnreadableMedium},
      {EROFS, C::kCreate, FsOutcome::kWriteProtected},
      {ENOSPC, C::kCreate, FsOutcome::kDirectoryFull},
      {EDQUOT, C::kCreate, FsOutcome::kDirectoryFull},
      {EMFILE, C::kLastComponent, FsOutcome::kTooManyHandles},
      {ENFILE, C::kLastComponent, FsOutcome::kTooManyHandles},
      {ETXTBSY, C::kLastComponent, FsOutcome::kSharingViolation},
      {EBUSY, C::kLastComponent, FsOutcome::kSharingViolation},
      {EISDIR, C::kLastComponent, FsOutcome::kIsDirectory},
      {EEXIST, C::kCreate, FsOutcome::kFileExists},
      {EEXIST, C::kLastComponent, FsOutcome::kAccessDenied},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutcomeFromErrno(c.error_number, c.context), c.outcome) << c.error_number;
  }
}

}  // namespace
}  // namespace marvoc
