/*
 * Translates the outcomes that are device faults into run-time error numbers and raises them; 0
 * stands for "no device fault" and raises nothing.
 */
#include "files/device_errors.h"

#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

// The run-time error of a device fault, 0 for an outcome that is not one.
int DeviceErrorNumber(FsOutcome outcome) {
  switch (outcome) {
    case FsOutcome::kWriteProtected:
      return error::kPermissionDenied;
    case FsOutcome::kOutOfPaper:
      return error::kOutOfPaper;
    case FsOutcome::kWriteFault:
      return error::kDeviceFault;
    case FsOutcome::kDriveNotReady:
      return error::kDiskNotReady;
    case FsOutcome::kUnreadableMedium:
      return error::kDiskMediaError;
    case FsOutcome::kDiskFailure:
      return error::kDeviceIoError;
    case FsOutcome::kDeviceNotReady:
      return error::kDeviceTimeout;
    // The same number as kDiskFailure, so the raised error no longer tells the two apart.
    case FsOutcome::kDeviceFailure:
      return error::kDeviceIoError;
    // Takes in kOk and plain refusals such as kFileNotFound or kAccessDenied.
    default:
      return 0;
  }
}

}  // namespace

void RaiseIfDeviceFault(FsOutcome outcome) {
  if (const int number = DeviceErrorNumber(outcome); number != 0) RaiseRunTimeError(number);
}

}  // namespace marvoc
