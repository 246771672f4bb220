#pragma once
// The device-error table: file-system outcomes that are device faults, and the run-time error
// each one raises.

#include "file_system/file_system.h"

namespace marvoc {

// Raises the run-time error of a device fault (write-protected, not ready, media, write fault,
// disk failure, paper, character-device faults); does nothing for other outcomes.
void RaiseIfDeviceFault(FsOutcome outcome);

}  // namespace marvoc
