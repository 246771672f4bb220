#include "runtime/program_end.h"

namespace marvoc {

void EndProgram(int exit_status) { throw ProgramEnd{EndKind::kNormal, exit_status}; }

void BreakProgram() { throw ProgramEnd{EndKind::kBreak, kExitBreak}; }

}  // namespace marvoc
