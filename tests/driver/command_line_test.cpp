#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace marvoc {
namespace {

CommandLineAnswer Answer(std::vector<const char*> arguments) {
  return AnswerCommandLine(arguments);
}

TEST(CommandLineTest, NoArgumentsRunTheDialogueAndPrintNothing) {
  const CommandLineAnswer answer = Answer({});
  EXPECT_TRUE(answer.run_dialogue);
  EXPECT_EQ(answer.out, "");
  EXPECT_EQ(answer.err, "");
}

TEST(CommandLineTest, VersionIsTheProgramNameAndTheBuildsVersion) {
  const CommandLineAnswer answer = Answer({"--version"});
  EXPECT_FALSE(answer.run_dialogue);
  EXPECT_EQ(answer.exit_status, 0);
  EXPECT_EQ(answer.out, "marvoc " + std::string(ProgramVersion()) + "\n");
  EXPECT_EQ(answer.err, "");
  EXPECT_FALSE(ProgramVersion().empty());
}

TEST(CommandLineTest, HelpIsAUsageOnStandardOutputWithinEightyColumns) {
  const CommandLineAnswer answer = Answer({"--help"});
  EXPECT_FALSE(answer.run_dialogue);
  EXPECT_EQ(answer.exit_status, 0);
  EXPECT_EQ(answer.err, "");
  ASSERT_EQ(answer.out.rfind("Usage: marvoc\n", 0), 0u) << answer.out;
  for (const char* topic : {"MARVOC_DRIVE_A", "MARVOC_DRIVE_C", "OPCODES.RES", "Exit status",
                            "130", "printf"}) {
    EXPECT_NE(answer.out.find(topic), std::string::npos) << topic;
  }
  std::istringstream lines(answer.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

// Every argument must be one of the two; the first of them decides; anything else is refused
// by name, on one line, with the status for a wrong argument.
TEST(CommandLineTest, ArgumentsAnsweredOrRefused) {
  struct Case {
    std::vector<const char*> arguments;
    int status;
    const char* out_start;  // nullptr: nothing on standard output
    const char* err;        // nullptr: nothing on standard error
  };
  const std::string refusal_end = "' (see marvoc --help)\n";
  const Case cases[] = {
      {{"--help", "--version"}, 0, "Usage: marvoc\n", nullptr},
      {{"--version", "--help"}, 0, "marvoc ", nullptr},
      {{"--version", "--version"}, 0, "marvoc ", nullptr},
      {{"-h"}, 0, "Usage: marvoc\n", nullptr},
      {{"-V", "--help"}, 0, "marvoc ", nullptr},
      {{"--", "x"}, 2, nullptr, nullptr},  // an operand: its own refusal, below
      {{"-v"}, 2, nullptr, "marvoc: unknown argument '-v"},
      {{"-hV"}, 2, nullptr, "marvoc: unknown argument '-hV"},
      {{"--hel"}, 2, nullptr, "marvoc: unknown argument '--hel"},
      {{"--help=x"}, 2, nullptr, "marvoc: unknown argument '--help=x"},
      {{"--HELP"}, 2, nullptr, "marvoc: unknown argument '--HELP"},
      // A backslash is doubled, so that no argument is shown as another one's escape.
      {{"C:\\ROMS"}, 2, nullptr, "marvoc: unknown argument 'C:\\\\ROMS"},
      {{""}, 2, nullptr, "marvoc: unknown argument '"},
      {{"--", "--"}, 2, nullptr, nullptr},
      {{"--help", "--", "x"}, 2, nullptr, nullptr},
      // The unknown one is named even behind a known one, which is then not answered.
      {{"--help", "extra"}, 2, nullptr, "marvoc: unknown argument 'extra"},
      {{"one", "two"}, 2, nullptr, "marvoc: unknown argument 'one"},
      // Control bytes would break the line or act on a terminal: they are shown escaped.
      {{"a\nb\x1b[2J\x7f"}, 2, nullptr, "marvoc: unknown argument 'a\\x0Ab\\x1B[2J\\x7F"},
      {{"caf\xc3\xa9"}, 2, nullptr, "marvoc: unknown argument 'caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    const std::string label = c.arguments.front();
    const CommandLineAnswer answer = Answer(c.arguments);
    EXPECT_FALSE(answer.run_dialogue) << label;
    EXPECT_EQ(answer.exit_status, c.status) << label;
    if (c.out_start == nullptr) {
      EXPECT_EQ(answer.out, "") << label;
    } else {
      EXPECT_EQ(answer.out.rfind(c.out_start, 0), 0u) << label;
    }
    if (c.status == 2 && c.err == nullptr) {
      EXPECT_EQ(answer.err.rfind("marvoc: unexpected operand '", 0), 0u) << label;
    } else {
      EXPECT_EQ(answer.err, c.err == nullptr ? "" : c.err + refusal_end) << label;
    }
  }
}

// "--" ends the options: alone, or behind options, nothing is left to answer but the dialogue
// or the options before it.
TEST(CommandLineTest, EndOfOptionsAloneRunsTheDialogue) {
  EXPECT_TRUE(Answer({"--"}).run_dialogue);
  const CommandLineAnswer version = Answer({"-V", "--"});
  EXPECT_FALSE(version.run_dialogue);
  EXPECT_EQ(version.out, "marvoc " + std::string(ProgramVersion()) + "\n");
  EXPECT_EQ(Answer({"--", "x\ny"}).err,
            "marvoc: unexpected operand 'x\\x0Ay': the dialogue takes no arguments (see marvoc "
            "--help)\n");
}

}  // namespace
}  // namespace marvoc
