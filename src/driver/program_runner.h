#pragma once
// The one place where every end of a run is handled. Run() executes the program body; a normal
// end, a cartridge refusal, a run-time error and the break all arrive here as exceptions, and
// each goes through the same exit sequence:
//   - a run-time error: line end, "<message> in module MARVOC   at address SSSS:OOOO", line end;
//   - the break: the keys typed ahead are dropped and "*Break*" is written on the answer line;
//   - every end: the end steps (closing every channel), then, after an error or the break and
//     only when both standard streams are the console, the closing prompt; then the cursor is
//     shown again (at the start of the line below the screen's last used row, on a terminal)
//     and the platform put back;
//   - after a run-time error or "No such file my friend :)", and when standard output refused
//     a write, one diagnostic line each goes to standard error once the platform is back, so
//     that on a terminal it comes below the screen.
// Run() returns the exit status: 0 after a complete run, 1 after a refusal, the error's number
// after a run-time error, 130 after the break, kExitWriteError when standard output refused a
// write (whatever the end was: the caller could not see it). Any other exception is a fault in the
// program: Run() runs the end steps and puts the platform back, then lets it go on (std::terminate
// reports it).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_io.h"
#include "runtime/error_subject.h"
#include "runtime/fault_address.h"

namespace marvoc {

inline constexpr const char kModuleName[] = "MARVOC  ";  // padded to 8 characters
inline constexpr const char kClosingPrompt[] = "Hit any key to return to system";
inline constexpr const char kBreakText[] = "*Break*";

// The report line of a run-time error, without its line ends.
std::string RunTimeErrorReport(int number, FaultAddress address);

class ProgramRunner {
 public:
  explicit ProgramRunner(ConsoleIo& console);

  // Steps run at every end, in the order they were added (closing every open channel).
  void AddEndStep(std::function<void()> step);
  // Puts back the platform state saved at start (the terminal); run last.
  void SetPlatformRestore(std::function<void()> restore);
  // Composes the diagnostic line (error_diagnostic.h) for a run-time error's number, or
  // kNoSuchFileDiagnostic, and what it worked on; `write` takes the lines for standard error.
  // Without them no diagnostic is written.
  using DiagnosticComposer =
      std::function<std::string(int error_number, const ErrorSubject& subject)>;
  void SetDiagnostics(DiagnosticComposer diagnose, std::function<void(std::string_view)> write);

  int Run(const std::function<void()>& body);

  // The error number of the end in progress; 0 for a normal end.
  unsigned error_code() const { return error_code_; }

 private:
  void WriteReport(int number, FaultAddress address);
  void Diagnose(int error_number, const ErrorSubject& subject);
  void NoteOutputFailure(int system_error);
  void RunEndSteps();
  void ClosingPrompt();

  ConsoleIo& console_;
  std::vector<std::function<void()>> end_steps_;
  std::function<void()> restore_;
  DiagnosticComposer diagnose_;
  std::function<void(std::string_view)> write_diagnostic_;
  std::string diagnostics_;  // for standard error, once the platform is back
  unsigned error_code_ = 0;
};

}  // namespace marvoc
