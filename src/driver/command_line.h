#pragma once
// What marvoc's command line asks for. Without arguments (or with "--" alone) the program runs
// its dialogue; it also answers --help or -h (usage on standard output) and --version or -V,
// each with status 0, and refuses any other argument with one line on standard error and
// status 2. "--" ends the options; the dialogue takes no operands, so anything after it is
// refused too. The answer is
// decided from the arguments alone, before the console is opened, so answering them draws
// nothing, leaves the terminal as it was and touches no file.

#include <span>
#include <string>
#include <string_view>

namespace marvoc {

struct CommandLineAnswer {
  bool run_dialogue = false;  // no arguments: the caller runs the dialogue
  std::string out;            // for standard output
  std::string err;            // for standard error
  int exit_status = 0;
};

// `arguments` are the command line without the program name. Every argument before "--" must
// ask for help or the version (the first of them decides); otherwise the first other one, or
// the first after "--", is refused, named with
// its control bytes escaped so that the refusal stays one line and sends the terminal nothing
// it would act on.
CommandLineAnswer AnswerCommandLine(std::span<const char* const> arguments);

// Writes the answer's texts to standard output and standard error and returns its status; a
// failed write to standard output (a full disk, a closed descriptor) turns it into
// kExitWriteError with a line on standard error.
int WriteCommandLineAnswer(const CommandLineAnswer& answer);

// The version set once in the build, as --version shows it after "marvoc ".
std::string_view ProgramVersion();

// The folder an installed marvoc keeps its data in (OPCODES.RES, the demo drive), as configured.
std::string_view InstalledDataDirectory();

}  // namespace marvoc
