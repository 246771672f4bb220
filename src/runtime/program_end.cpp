#include "runtime/program_end.h"

namespace marvoc {

void EndProgram(int exit_status) { throw ProgramEnd{EndKind::kNormal, exit_status}; }

void EndNoSuchFile() {
  throw ProgramEnd{EndKind::kNoSuchFile, kExitRefused, CurrentErrorSubject()};
}

void BreakProgram() { throw ProgramEnd{EndKind::kBreak, kExitBreak}; }

void EndOnOutputFailure(int system_error) {
  throw ProgramEnd{EndKind::kOutputFailed, kExitWriteError, {}, system_error};
}

}  // namespace marvoc
