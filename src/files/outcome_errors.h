#pragma once
// The one table from file-system outcomes to run-time errors. A device fault raises its device
// error whatever the operation; every other outcome raises what the operation's row names, or
// the operation's own error for everything its row leaves out.

#include <string_view>

#include "file_system/file_system.h"

namespace marvoc {

// The operations of the files layer that meet outcomes, each with a row of the table.
enum class FileOperation {
  kChangeDirectory,  // set the current directory
  kDriveQuery,       // a drive's current directory or free space
  kSearch,           // find the first entry of a listing or a delete
  kDelete,           // remove a file
  kCreate,           // create the missing file of a Binary open
  kOpenBinary,       // open for Binary (read-write, write-only, read-only)
  kOpenInput,        // open for Input
  kRead,             // read from an open channel
};

// True for the outcomes that are failures of the device itself.
bool IsDeviceFault(FsOutcome outcome);

// The number of the run-time error that `outcome` of `operation` raises (kOk is no failure and
// gives 0).
int RunTimeErrorNumber(FileOperation operation, FsOutcome outcome);

// Why `outcome` of `operation` failed, in words for the diagnostic line, where the error
// number leaves it open ("too many open files"); empty where the number says it all.
std::string_view FailureCause(FileOperation operation, FsOutcome outcome);

// Raises that run-time error, with its cause in the error's subject.
[[noreturn]] void RaiseFailure(FileOperation operation, FsOutcome outcome);

}  // namespace marvoc
