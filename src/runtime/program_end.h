#pragma once
// The ends of a run other than a run-time error. EndProgram and BreakProgram never return: they
// throw ProgramEnd, which the program runner (program_runner.h) catches in the same place as
// RunTimeError and turns into the exit sequence.

#include <string>

#include "runtime/error_subject.h"

namespace marvoc {

enum class EndKind {
  kNormal,        // the run finished, or a cartridge refusal ended it: nothing more is printed
  kNoSuchFile,    // the same after "No such file my friend :)", which a diagnostic line follows
  kBreak,         // Ctrl-C or Ctrl-Break at a question: "*Break*" and the closing prompt
  kOutputFailed,  // standard output refused a write for good: nothing more can be shown there
};

struct ProgramEnd {
  EndKind kind;
  int exit_status;         // what the process returns to the host
  ErrorSubject subject{};  // kNoSuchFile: the file answer
  int system_error = 0;    // kOutputFailed: the host's error number for the refused write
};

inline constexpr int kExitBreak = 130;
inline constexpr int kExitRefused = 1;
// A command line the program does not take (an unknown argument, --info without a path).
inline constexpr int kExitBadArgument = 2;
// Standard output could not be written (a full disk, an I/O error, a closed descriptor). No
// run-time error has this number.
inline constexpr int kExitWriteError = 74;

// The line on standard error for a write to standard output refused with `system_error`,
// newline included.
std::string OutputFailureLine(int system_error);

// The normal end. exit_status is 0 after a complete run and 1 after the cartridge refusals.
[[noreturn]] void EndProgram(int exit_status = 0);

// The normal end after "No such file my friend :)" (exit status 1), with the subject in force.
[[noreturn]] void EndNoSuchFile();

// The break end, called by the line editor when the break key is typed at a question.
[[noreturn]] void BreakProgram();

// The end when standard output refused a write; `system_error` is the host's error number.
[[noreturn]] void EndOnOutputFailure(int system_error);

}  // namespace marvoc
