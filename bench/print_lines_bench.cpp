// Prints lines through the real host console and the console layer, the way the opcode dump
// does, and reports how long that took (from opening the console to putting it back).
//
//   print_lines_bench [lines] [timing file]
//
// The elapsed seconds go to the timing file (or standard error), so that they do not mix with
// the printed text.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console_io.h"
#include "ports/screen_model.h"
#include "terminal/host_console.h"

int main(int argc, char** argv) {
  using namespace marvoc;
  const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
  const char* timing_path = argc > 2 ? argv[2] : nullptr;

  const auto start = std::chrono::steady_clock::now();
  {
    HostConsole host;
    ScreenModel screen;
    ConsoleIo console(ConsoleSetup{&screen, &host.display(), &host.keys(),
                                   host.redirected_output(), host.input_is_console()});
    console.ClearScreen();
    static const char* const kMnemonics[] = {"BRK", "ORA", "LDA", "STA", "JSR", "RTS", "BNE"};
    std::string text;
    for (long i = 0; i < lines; ++i) {
      text = kMnemonics[i % 7];
      text += " line ";
      text += std::to_string(i);
      console.PrintText(text, true);
    }
    console.Present();
    host.Restore();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  FILE* out = timing_path != nullptr ? std::fopen(timing_path, "w") : stderr;
  if (out == nullptr) return 1;
  std::fprintf(out, "%.3f\n", seconds);
  if (out != stderr) std::fclose(out);
  return 0;
}
