#include "driver/program_runner.h"

#include <cstdio>
#include <new>

#include "driver/error_diagnostic.h"
#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

// The break end's error code: any value that is not 0 and no error number.
constexpr unsigned kBreakErrorCode = 0xFFFF;

// The fixed pause before the closing prompt waits: a busy count, not a timed delay.
void ClosingPromptPause() {
  volatile int sink = 0;
  for (int outer = 0; outer < 200; ++outer) {
    for (int inner = 0; inner < 1000; ++inner) {
      sink = inner;
    }
  }
  (void)sink;
}

}  // namespace

std::string RunTimeErrorReport(int number, FaultAddress address) {
  char hex[10];
  std::snprintf(hex, sizeof hex, "%04X:%04X", static_cast<unsigned>(address.segment),
                static_cast<unsigned>(address.offset));
  std::string report(RunTimeErrorMessage(number));
  report += " in ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  report += hex;
  return report;
}

ProgramRunner::ProgramRunner(ConsoleIo& console) : console_(console) {}

void ProgramRunner::AddEndStep(std::function<void()> step) {
  end_steps_.push_back(std::move(step));
}

void ProgramRunner::SetPlatformRestore(std::function<void()> restore) {
  restore_ = std::move(restore);
}

void ProgramRunner::SetDiagnostics(DiagnosticComposer diagnose,
                                   std::function<void(std::string_view)> write) {
  diagnose_ = std::move(diagnose);
  write_diagnostic_ = std::move(write);
}

void ProgramRunner::Diagnose(int error_number, const ErrorSubject& subject) {
  if (!diagnose_) return;
  // Composing the line asks the file system only which host path a name stands for; should
  // that fail, the end goes on without the line.
  try {
    diagnostics_ += diagnose_(error_number, subject);
  } catch (const RunTimeError&) {
  } catch (const std::bad_alloc&) {
  }
}

void ProgramRunner::NoteOutputFailure(int system_error) {
  diagnostics_ += OutputFailureLine(system_error);
}

int ProgramRunner::Run(const std::function<void()>& body) {
  int exit_status = 0;
  try {
    body();
    error_code_ = 0;
  } catch (const ProgramEnd& end) {
    exit_status = end.exit_status;
    if (end.kind == EndKind::kBreak) {
      error_code_ = kBreakErrorCode;
      console_.keys().DiscardTypeAhead();
      console_.PutText(kBreakText);
    } else {
      error_code_ = 0;
    }
    if (end.kind == EndKind::kNoSuchFile) Diagnose(kNoSuchFileDiagnostic, end.subject);
  } catch (const RunTimeError& e) {
    error_code_ = static_cast<unsigned>(e.number());
    exit_status = e.number();
    WriteReport(e.number(), e.address());
    Diagnose(e.number(), e.subject());
  } catch (const std::bad_alloc&) {
    error_code_ = error::kOutOfMemory;
    exit_status = error::kOutOfMemory;
    WriteReport(error::kOutOfMemory, CurrentFaultAddress());
    Diagnose(error::kOutOfMemory, CurrentErrorSubject());
  } catch (...) {
    // No end of the program's own but a fault in it: the channels are closed and the terminal
    // put back, then the exception goes on and ends the process as it would have.
    RunEndSteps();
    if (restore_) restore_();
    throw;
  }
  RunEndSteps();
  if (error_code_ != 0 && console_.input_is_console() && console_.output_is_console()) {
    ClosingPrompt();
  }
  console_.screen().set_cursor_visible(true);
  console_.PresentAtEnd();
  // Standard output refused a write somewhere in the run (the last of it may only just have
  // been handed over): whatever the end, its text did not arrive.
  if (const int failure = console_.OutputFailure(); failure != 0) {
    exit_status = kExitWriteError;
    NoteOutputFailure(failure);
  }
  if (restore_) restore_();
  if (write_diagnostic_ && !diagnostics_.empty()) write_diagnostic_(diagnostics_);
  return exit_status;
}

void ProgramRunner::WriteReport(int number, FaultAddress address) {
  console_.EndLine();
  console_.PutText(RunTimeErrorReport(number, address));
  console_.EndLine();
}

void ProgramRunner::RunEndSteps() {
  for (const auto& step : end_steps_) {
    // An end step that fails cannot end the run a second time; the end goes on.
    try {
      step();
    } catch (const RunTimeError&) {
    }
  }
}

void ProgramRunner::ClosingPrompt() {
  console_.EndLine();
  console_.PutText(kClosingPrompt);
  console_.Present();
  ClosingPromptPause();
  console_.keys().DiscardTypeAhead();
  console_.keys().ReadKey();  // neither echoed nor kept
  console_.EndLine();
}

}  // namespace marvoc
