#include "runtime/run_time_error.h"

#include <array>
#include <utility>

namespace marvoc {
namespace {

struct MessageRow {
  int number;
  std::string_view text;
};

constexpr std::array kMessages = {
    MessageRow{error::kIllegalFunctionCall, "Illegal function call"},
    MessageRow{error::kOutOfMemory, "Out of memory"},
    MessageRow{error::kOutOfStringSpace, "Out of string space"},
    MessageRow{error::kDeviceTimeout, "Device timeout"},
    MessageRow{error::kDeviceFault, "Device fault"},
    MessageRow{error::kOutOfPaper, "Out of paper"},
    MessageRow{error::kBadFileNameOrNumber, "Bad file name or number"},
    MessageRow{error::kFileNotFound, "File not found"},
    MessageRow{error::kBadFileMode, "Bad file mode"},
    MessageRow{error::kFileAlreadyOpen, "File already open"},
    MessageRow{error::kDeviceIoError, "Device I/O error"},
    MessageRow{error::kInputPastEndOfFile, "Input past end of file"},
    MessageRow{error::kBadFileName, "Bad file name"},
    MessageRow{error::kTooManyFiles, "Too many files"},
    MessageRow{error::kDeviceUnavailable, "Device unavailable"},
    MessageRow{error::kPermissionDenied, "Permission denied"},
    MessageRow{error::kDiskNotReady, "Disk not ready"},
    MessageRow{error::kDiskMediaError, "Disk-media error"},
    MessageRow{error::kPathFileAccessError, "Path/File access error"},
    MessageRow{error::kPathNotFound, "Path not found"},
    MessageRow{error::kUnprintableError, "Unprintable error"},
};

}  // namespace

std::string_view RunTimeErrorMessage(int number) {
  for (const MessageRow& row : kMessages) {
    if (row.number == number) return row.text;
  }
  return "Unprintable error";
}

const char* RunTimeError::what() const noexcept { return RunTimeErrorMessage(number_).data(); }

void RaiseRunTimeError(int number) {
  throw RunTimeError(number, CurrentFaultAddress(), CurrentErrorSubject());
}

void RaiseRunTimeError(int number, std::string_view cause) {
  ErrorSubject subject = CurrentErrorSubject();
  subject.cause = cause;
  throw RunTimeError(number, CurrentFaultAddress(), std::move(subject));
}

}  // namespace marvoc
