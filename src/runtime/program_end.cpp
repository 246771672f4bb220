#include "runtime/program_end.h"

#include <cstring>

namespace marvoc {

void EndProgram(int exit_status) { throw ProgramEnd{EndKind::kNormal, exit_status}; }

void EndNoSuchFile() {
  throw ProgramEnd{EndKind::kNoSuchFile, kExitRefused, CurrentErrorSubject()};
}

void BreakProgram() { throw ProgramEnd{EndKind::kBreak, kExitBreak}; }

void EndOnOutputFailure(int system_error) {
  throw ProgramEnd{EndKind::kOutputFailed, kExitWriteError, {}, system_error};
}

std::string OutputFailureLine(int system_error) {
  return std::string("marvoc: cannot write to standard output: ") + std::strerror(system_error) +
         "\n";
}

}  // namespace marvoc
