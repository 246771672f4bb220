#pragma once
// The ends of a run other than a run-time error. EndProgram and BreakProgram never return: they
// throw ProgramEnd, which the program runner (program_runner.h) catches in the same place as
// RunTimeError and turns into the exit sequence.

namespace marvoc {

enum class EndKind {
  kNormal,  // the run finished, or a cartridge refusal ended it: nothing more is printed
  kBreak,   // Ctrl-C or Ctrl-Break at a question: "*Break*" and the closing prompt
};

struct ProgramEnd {
  EndKind kind;
  int exit_status;  // what the process returns to the host
};

inline constexpr int kExitBreak = 130;
inline constexpr int kExitRefused = 1;

// The normal end. exit_status is 0 after a complete run and 1 after the cartridge refusals.
[[noreturn]] void EndProgram(int exit_status = 0);

// The break end, called by the line editor when the break key is typed at a question.
[[noreturn]] void BreakProgram();

}  // namespace marvoc
