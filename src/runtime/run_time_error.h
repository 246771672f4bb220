#pragma once
// Run-time errors: the one way an operation reports a failure. An operation that fails throws
// RunTimeError with the error's number; the program end catches it in one place, writes the
// one-line report and ends the run.

#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "runtime/error_subject.h"
#include "runtime/fault_address.h"

namespace marvoc {

// Error numbers used by the program's operations.
namespace error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kInputPastEndOfFile = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kUnprintableError = 255;
}  // namespace error

class RunTimeError : public std::exception {
 public:
  RunTimeError(int number, FaultAddress address, ErrorSubject subject = {})
      : number_(number), address_(address), subject_(std::move(subject)) {}
  int number() const { return number_; }
  FaultAddress address() const { return address_; }
  // What the failing statement worked on (error_subject.h), for the diagnostic line.
  const ErrorSubject& subject() const { return subject_; }
  const char* what() const noexcept override;

 private:
  int number_;
  FaultAddress address_;
  ErrorSubject subject_;
};

// The message for an error number; numbers without a text of their own give "Unprintable error".
std::string_view RunTimeErrorMessage(int number);

// Throws RunTimeError with the number (1-255), the fault address of the statement that the
// program's own code marked last (see fault_address.h) and the subject in force.
[[noreturn]] void RaiseRunTimeError(int number);
// The same with the cause of the failure in the subject (ErrorSubject::cause).
[[noreturn]] void RaiseRunTimeError(int number, std::string_view cause);

}  // namespace marvoc
