#include "files/outcome_errors.h"

#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

using enum FileOperation;

struct DeviceRule {
  FsOutcome outcome;
  int error;
};

// Device faults, the same for every operation.
constexpr DeviceRule kDeviceRules[] = {
    {FsOutcome::kWriteProtected, error::kPermissionDenied},
    {FsOutcome::kOutOfPaper, error::kOutOfPaper},
    {FsOutcome::kWriteFault, error::kDeviceFault},
    {FsOutcome::kDriveNotReady, error::kDiskNotReady},
    {FsOutcome::kUnreadableMedium, error::kDiskMediaError},
    {FsOutcome::kDiskFailure, error::kDeviceIoError},
    {FsOutcome::kDeviceNotReady, error::kDeviceTimeout},
    {FsOutcome::kDeviceFailure, error::kDeviceIoError},
};

struct Rule {
  FileOperation operation;
  FsOutcome outcome;
  int error;
};

// What each operation tells apart; FsOutcome::kOk stands for every outcome the rows above it
// leave out.
constexpr Rule kRules[] = {
    {kChangeDirectory, FsOutcome::kAccessDenied, error::kPathFileAccessError},
    {kChangeDirectory, FsOutcome::kOk, error::kPathNotFound},

    {kDriveQuery, FsOutcome::kOk, error::kDeviceUnavailable},

    {kSearch, FsOutcome::kOk, error::kFileNotFound},

    {kDelete, FsOutcome::kAccessDenied, error::kPathFileAccessError},
    {kDelete, FsOutcome::kSharingViolation, error::kPathFileAccessError},
    {kDelete, FsOutcome::kOk, error::kFileNotFound},

    {kCreate, FsOutcome::kDirectoryFull, error::kTooManyFiles},
    {kCreate, FsOutcome::kPathNotFound, error::kPathNotFound},
    {kCreate, FsOutcome::kSharingViolation, error::kPermissionDenied},
    {kCreate, FsOutcome::kNoSuchDrive, error::kDeviceUnavailable},
    {kCreate, FsOutcome::kOk, error::kPathFileAccessError},

    {kOpenBinary, FsOutcome::kPathNotFound, error::kPathNotFound},
    {kOpenBinary, FsOutcome::kSharingViolation, error::kPermissionDenied},
    {kOpenBinary, FsOutcome::kNoSuchDrive, error::kDeviceUnavailable},
    {kOpenBinary, FsOutcome::kOk, error::kPathFileAccessError},

    // A directory is a refusal, as it is for a Binary open; a missing file is not found.
    {kOpenInput, FsOutcome::kPathNotFound, error::kPathNotFound},
    {kOpenInput, FsOutcome::kAccessDenied, error::kPathFileAccessError},
    {kOpenInput, FsOutcome::kIsDirectory, error::kPathFileAccessError},
    {kOpenInput, FsOutcome::kSharingViolation, error::kPermissionDenied},
    {kOpenInput, FsOutcome::kNoSuchDrive, error::kDeviceUnavailable},
    {kOpenInput, FsOutcome::kOk, error::kFileNotFound},

    {kRead, FsOutcome::kSharingViolation, error::kPermissionDenied},
    {kRead, FsOutcome::kNoSuchDrive, error::kDeviceUnavailable},
    {kRead, FsOutcome::kOk, error::kPathFileAccessError},
};

struct CauseRule {
  bool create_only;
  FsOutcome outcome;
  std::string_view cause;
};

// The causes that an error number hides: several outcomes share a number, and "File not found"
// or "Path/File access error" alone would send the user looking in the wrong place.
constexpr CauseRule kCauseRules[] = {
    {false, FsOutcome::kTooManyHandles, "too many open files"},
    {false, FsOutcome::kIsDirectory, "it is a directory"},
    {true, FsOutcome::kAccessDenied,
     "it cannot be created there: the folder lacks write or search permission for you"},
    {true, FsOutcome::kWriteProtected, "it cannot be created there: the file system is read-only"},
    {true, FsOutcome::kDirectoryFull,
     "it cannot be created there: the file system has no free entry left"},
};

}  // namespace

std::string_view FailureCause(FileOperation operation, FsOutcome outcome) {
  for (const CauseRule& rule : kCauseRules) {
    if (rule.outcome == outcome && (!rule.create_only || operation == kCreate)) return rule.cause;
  }
  return {};
}

bool IsDeviceFault(FsOutcome outcome) {
  for (const DeviceRule& rule : kDeviceRules) {
    if (rule.outcome == outcome) return true;
  }
  return false;
}

int RunTimeErrorNumber(FileOperation operation, FsOutcome outcome) {
  if (outcome == FsOutcome::kOk) return 0;
  for (const DeviceRule& rule : kDeviceRules) {
    if (rule.outcome == outcome) return rule.error;
  }
  for (const Rule& rule : kRules) {
    if (rule.operation == operation &&
        (rule.outcome == outcome || rule.outcome == FsOutcome::kOk)) {
      return rule.error;
    }
  }
  return error::kPathFileAccessError;  // unreachable: every operation's row ends in kOk
}

void RaiseFailure(FileOperation operation, FsOutcome outcome) {
  RaiseRunTimeError(RunTimeErrorNumber(operation, outcome), FailureCause(operation, outcome));
}

}  // namespace marvoc
