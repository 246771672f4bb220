#pragma once
// How host errno values land on file-system outcomes.

#include "file_system/file_system.h"

namespace marvoc {

// Where in a name the failing step was: a directory on the way, the last component, or the
// creation of a new entry.
enum class ErrnoContext { kDirectory, kLastComponent, kCreate };

FsOutcome OutcomeFromErrno(int error_number, ErrnoContext context);

}  // namespace marvoc
