#pragma once
// The environment variable that maps a drive letter onto a host directory: MARVOC_DRIVE_A to
// MARVOC_DRIVE_Z. The host file system reads it; the diagnostic line names it to the user.

#include <string>

namespace marvoc {

// The variable's name for `letter` (an upper-case A-Z).
inline std::string DriveVariableName(char letter) { return std::string("MARVOC_DRIVE_") + letter; }

}  // namespace marvoc
