/*
 * Runs small bodies under a ProgramRunner and checks what each kind of end leaves behind: status,
 * report, end steps, closing prompt and diagnostic line. A Harness ties the runner to a console
 * that writes to a screen model or to a byte sink, with keys that log how they are used. Run calls
 * the body, turns the way it ended into output and returns a status; an exception of a foreign
 * kind passes on to the caller. The restore and diagnostics callbacks are set before Run, which
 * uses them at the end.
 */
#include "driver/program_runner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

class RecordingSink : public ByteSink {
 public:
  void Overflow(std::string_view bytes) override {
    // Refused bytes are dropped without a sign; only the next Flush sets failure_, which then
    // stays set.
    if (refuse_with_ == 0) bytes_.append(bytes);
  }
  void Flush() override {
    if (refuse_with_ != 0) failure_ = refuse_with_;
  }
  int failure() const override { return failure_; }
  std::string bytes_;
  int refuse_with_ = 0;  // the error every flush meets, when not 0
  int failure_ = 0;
};

// Keys for the closing prompt; records the order of discards and reads.
class LoggingKeys : public KeySource {
 public:
  Key ReadKey() override {
    log_.push_back("read");
    return CharacterKey('x');
  }
  void DiscardTypeAhead() override { log_.push_back("discard"); }
  std::vector<std::string> log_;
};

std::string Row(const ScreenModel& screen, int row) {
  std::string text(screen.RowBytes(row));
  // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Members are initialized in the order declared, so what console points to stands before it and
// the runner, built on console, after it. The end step captures this, so a Harness must stay where
// it was made. With console output no sink is attached, and sink.bytes_ stays empty.
struct Harness {
  explicit Harness(bool console_output, bool console_input = false)
      : console(ConsoleSetup{&screen, &display, &keys, console_output ? nullptr : &sink,
                             console_input}),
        runner(console) {
    runner.AddEndStep([this] { ++end_steps_run; });
  }
  ScreenModel screen;
  NullDisplay display;
  LoggingKeys keys;
  RecordingSink sink;
  ConsoleIo console;
  ProgramRunner runner;
  int end_steps_run = 0;
};

TEST(ProgramRunner, NormalEndsPrintNothingAndReturnTheirStatus) {
  for (int status : {0, 1}) {
    Harness h(false);
    int result = h.runner.Run([&] {
      h.console.PrintText("done", true);
      // Leaves the body from inside. A status of 1 is still a normal end: error_code stays 0 and
      // no report is printed.
      EndProgram(status);
    });
    EXPECT_EQ(result, status);
    EXPECT_EQ(h.sink.bytes_, "done\r\n");
    EXPECT_EQ(h.end_steps_run, 1);
    EXPECT_EQ(h.runner.error_code(), 0u);
    EXPECT_TRUE(h.keys.log_.empty());
  }
}

// One line end goes out before the report in either case: it closes an open line, and after a line
// already ended it makes the empty one. The error number becomes the status, and number 1, which
// has no message of its own here, is reported as an unprintable error.
TEST(ProgramRunner, ReportEndsAnOpenLineOrLeavesAnEmptyOne) {
  struct Case {
    const char* before;
    bool end_line;
    int number;
    const char* expected_start;
  };
  const Case cases[] = {
      {"Starting CPU Emulation.......", false, 53,
       "Starting CPU Emulation.......\r\nFile not found in module MARVOC   at address "},
      {"? nosuch", true, 76, "? nosuch\r\n\r\nPath not found in module MARVOC   at address "},
      {"x", true, 1, "x\r\n\r\nUnprintable error in module MARVOC   at address "},
  };
  for (const Case& c : cases) {
    Harness h(false);
    int result = h.runner.Run([&] {
      h.console.PutText(c.before);
      if (c.end_line) h.console.EndLine();
      MarkStatement();
      RaiseRunTimeError(c.number);
    });
    EXPECT_EQ(result, c.number);
    const std::string& out = h.sink.bytes_;
    ASSERT_EQ(out.rfind(c.expected_start, 0), 0u) << out;
    // Four hexadecimal digits, a colon, four more, and the line end.
    std::string address = out.substr(std::string(c.expected_start).size());
    // 4 + 1 + 4 characters of address and 2 of line end make 11. The size is asserted because the
    // checks below index into the string.
    ASSERT_EQ(address.size(), 11u) << address;
    EXPECT_EQ(address[4], ':');
    EXPECT_EQ(address.substr(9), "\r\n");
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
      EXPECT_TRUE(std::isdigit(address[i]) || (address[i] >= 'A' && address[i] <= 'F'));
    }
    EXPECT_EQ(h.end_steps_run, 1);
    EXPECT_TRUE(h.keys.log_.empty()) << "no closing prompt when output is redirected";
  }
}

TEST(ProgramRunner, ReportAddressIsTheMarkedStatement) {
  Harness h(false);
  FaultAddress marked;
  h.runner.Run([&] {
    // The report names the last marked statement, so nothing may mark another one between here and
    // the raise, or marked would no longer match.
    MarkStatement();
    marked = CurrentFaultAddress();
    RaiseRunTimeError(error::kFileNotFound);
  });
  EXPECT_NE(h.sink.bytes_.find(RunTimeErrorReport(53, marked)), std::string::npos);
}

// *Break* follows the typed text with no line end before or after it. Type-ahead is discarded even
// though no prompt follows in redirected output.
TEST(ProgramRunner, BreakWritesBreakRightAfterTheTypedText) {
  Harness h(false);
  int result = h.runner.Run([&] {
    h.console.PutText("? ab");
    BreakProgram();
  });
  EXPECT_EQ(result, 130);
  EXPECT_EQ(h.sink.bytes_, "? ab*Break*");
  EXPECT_EQ(h.keys.log_, std::vector<std::string>{"discard"});
  EXPECT_NE(h.runner.error_code(), 0u);
}

TEST(ProgramRunner, ClosingPromptOnlyWhenBothStreamsAreTheConsole) {
  Harness h(/*console_output=*/true, /*console_input=*/true);
  h.console.ClearScreen();
  int result = h.runner.Run([&] {
    h.console.PrintText("? nosuch", true);
    RaiseRunTimeError(error::kPathNotFound);
  });
  EXPECT_EQ(result, 76);
  // Row 2 comes from the line end in front of the report, row 4 from the one in front of the
  // prompt, and the cursor on row 6 shows that a line end follows the prompt.
  EXPECT_EQ(Row(h.screen, 1), "? nosuch");
  EXPECT_EQ(Row(h.screen, 2), "");
  EXPECT_EQ(Row(h.screen, 3).rfind("Path not found in module MARVOC   at address ", 0), 0u);
  EXPECT_EQ(Row(h.screen, 4), "");
  EXPECT_EQ(Row(h.screen, 5), "Hit any key to return to system");
  EXPECT_EQ(h.screen.row(), 6);
  EXPECT_EQ(h.screen.column(), 1);
  EXPECT_TRUE(h.screen.cursor_visible());
  EXPECT_EQ(h.keys.log_, (std::vector<std::string>{"discard", "read"}));

  // One stream redirected is enough to leave the prompt out: nobody would see it, or nobody
  // could answer it.
  for (const bool output_is_console : {true, false}) {
    Harness one_redirected(output_is_console, /*console_input=*/!output_is_console);
    one_redirected.runner.Run([] { RaiseRunTimeError(error::kPathNotFound); });
    EXPECT_TRUE(one_redirected.keys.log_.empty()) << "output is console: " << output_is_console;
    EXPECT_EQ(one_redirected.sink.bytes_.find(kClosingPrompt), std::string::npos);
  }
}

TEST(ProgramRunner, BreakOnTheConsoleEndsTheAnswerLineWithThePrompt) {
  Harness h(true, true);
  h.console.ClearScreen();
  h.runner.Run([&] {
    h.console.PutText("? ab");
    BreakProgram();
  });
  EXPECT_EQ(Row(h.screen, 1), "? ab*Break*");
  EXPECT_EQ(Row(h.screen, 2), "Hit any key to return to system");
  // The first discard belongs to the break. The second comes right before the read, so that a key
  // typed early cannot answer the prompt. The prompt's leading line end only closes the open
  // answer line here, which is why no empty row stands between them.
  EXPECT_EQ(h.keys.log_, (std::vector<std::string>{"discard", "discard", "read"}));
}

TEST(ProgramRunner, RunningOutOfMemoryIsReportedAsError7) {
  Harness h(false);
  EXPECT_EQ(h.runner.Run([] { throw std::bad_alloc(); }), 7);
  EXPECT_NE(h.sink.bytes_.find("Out of memory in module"), std::string::npos);
}

// A fault in the program itself (an exception of no kind of ours) still closes the channels
// and puts the terminal back before it ends the process.
TEST(ProgramRunner, ForeignExceptionRestoresThePlatformAndGoesOn) {
  Harness h(false);
  int restores = 0;
  h.runner.SetPlatformRestore([&] { ++restores; });
  EXPECT_THROW(h.runner.Run([] { throw std::logic_error("bug"); }), std::logic_error);
  EXPECT_EQ(h.end_steps_run, 1);
  EXPECT_EQ(restores, 1);
  // An int derives from no exception class, so handling std::exception alone would miss it. The
  // second Run on the same runner has to restore the platform again.
  EXPECT_THROW(h.runner.Run([] { throw 42; }), int);
  EXPECT_EQ(restores, 2);
}

// The diagnostic line comes after the platform is put back (on a terminal: below the screen),
// for a run-time error and for "No such file my friend :)" only, with what the end worked on.
TEST(ProgramRunner, DiagnosticLineAfterThePlatformIsBack) {
  struct Case {
    const char* name;
    std::function<void()> body;
    int status;
    const char* line;  // nullptr: none
  };
  // EndNoSuchFile and EndProgram(1) both return 1, but only the first gives a line, under number
  // 0, so the status alone does not decide. The out-of-memory case names no subject, which leaves
  // the name empty.
  const Case cases[] = {
      {"error",
       [] {
         // The scope is gone once the body has been left, so the name has to travel with the error
         // to reach the diagnostic line.
         ErrorSubjectScope s(SubjectRole::kResourceFile, "C:OPCODES.RES");
         RaiseRunTimeError(53);
       },
       53, "53 C:OPCODES.RES\n"},
      {"no such file",
       [] {
         ErrorSubjectScope s(SubjectRole::kFileAnswer, "GAME.NES");
         EndNoSuchFile();
       },
       1, "0 GAME.NES\n"},
      {"out of memory", [] { throw std::bad_alloc(); }, 7, "7 \n"},
      {"not a NES rom", [] { EndProgram(1); }, 1, nullptr},
      {"complete run", [] { EndProgram(0); }, 0, nullptr},
      {"break", [] { BreakProgram(); }, 130, nullptr},
  };
  for (const Case& c : cases) {
    Harness h(false);
    std::vector<std::string> log;
    h.runner.SetPlatformRestore([&] { log.push_back("restore"); });
    h.runner.SetDiagnostics(
        [](int number, const ErrorSubject& subject) {
          return std::to_string(number) + " " + subject.name + "\n";
        },
        [&](std::string_view lines) { log.push_back(std::string(lines)); });
    EXPECT_EQ(h.runner.Run(c.body), c.status) << c.name;
    // Comparing the whole log checks the order and also that the platform is restored exactly
    // once.
    std::vector<std::string> expected{"restore"};
    if (c.line != nullptr) expected.push_back(c.line);
    EXPECT_EQ(log, expected) << c.name;
  }
}

// Standard output that refused a write makes any end a failure, named on standard error once
// the platform is back; no question is asked on it.
TEST(ProgramRunner, RefusedOutputEndsTheRunWithItsOwnStatus) {
  struct Case {
    const char* name;
    bool ask;  // the body asks a question (the refusal shows before it waits)
    int status;
  };
  for (const Case& c : {Case{"at the end", false, 0}, Case{"before a question", true, 0}}) {
    Harness h(false);
    h.sink.refuse_with_ = ENOSPC;
    std::string written;
    // This text would show up in written, so the test also proves that a normal end gets no error
    // line beside the write failure.
    h.runner.SetDiagnostics([](int, const ErrorSubject&) { return std::string("error\n"); },
                            [&](std::string_view lines) { written += lines; });
    bool asked_past = false;
    const int status = h.runner.Run([&] {
      h.console.PrintText("report", true);
      if (c.ask) {
        // The refusal comes to light before a key is read, and AskText does not return, so
        // asked_past stays false.
        h.console.AskText("");
        asked_past = true;
      }
      EndProgram(c.status);
    });
    EXPECT_EQ(status, kExitWriteError) << c.name;
    EXPECT_FALSE(asked_past) << c.name;
    EXPECT_TRUE(h.keys.log_.empty()) << c.name;
    EXPECT_EQ(written, "marvoc: cannot write to standard output: " +
                           std::string(std::strerror(ENOSPC)) + "\n")
        << c.name;
  }
  // A run-time error whose report could not be written: both lines, the failure's status.
  Harness h(false);
  h.sink.refuse_with_ = EIO;
  std::string written;
  // The error's own line comes first, then the write failure, and kExitWriteError takes the place
  // of status 76.
  h.runner.SetDiagnostics([](int n, const ErrorSubject&) { return std::to_string(n) + "\n"; },
                          [&](std::string_view lines) { written += lines; });
  EXPECT_EQ(h.runner.Run([] { RaiseRunTimeError(76); }), kExitWriteError);
  EXPECT_EQ(written, "76\nmarvoc: cannot write to standard output: " +
                         std::string(std::strerror(EIO)) + "\n");
}

}  // namespace
}  // namespace marvoc
