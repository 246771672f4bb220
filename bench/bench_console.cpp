// Cost of the console layer's hot path: one short mnemonic line per program-ROM byte, printed
// with the line ended, 2.5 million times. Redirected output goes through the descriptor sink to
// /dev/null; console output goes onto the screen model (with a display that draws nothing).

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "console/console_io.h"
#include "ports/display.h"
#include "ports/screen_model.h"
#include "terminal/fd_byte_sink.h"
#include "terminal/redirected_key_source.h"

namespace {

constexpr int kLines = 2'500'000;
const char* const kMnemonics[] = {"LDA", "STA", "JMP", "BRK", "NOP", "(bad opcode)"};

// The best of three runs: the machine may be busy with other work.
template <typename Body>
void Measure(const char* what, Body body) {
  double ns = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto end = std::chrono::steady_clock::now();
    const double this_run = std::chrono::duration<double, std::nano>(end - start).count();
    if (run == 0 || this_run < ns) ns = this_run;
  }
  std::printf("%-44s %8.1f ms  %6.1f ns/line\n", what, ns / 1e6, ns / kLines);
}

}  // namespace

int main() {
  using namespace marvoc;
  const int null_fd = ::open("/dev/null", O_WRONLY);
  ScreenModel screen;
  NullDisplay display;
  RedirectedKeySource keys(-1);
  {
    FdByteSink sink(null_fd);
    ConsoleIo io(ConsoleSetup{&screen, &display, &keys, &sink, false});
    Measure("redirected PrintText(mnemonic, end line)", [&] {
      for (int i = 0; i < kLines; ++i) io.PrintText(kMnemonics[i % 6], true);
      sink.Flush();
    });
    Measure("redirected PrintNumber(n, end line)", [&] {
      for (int i = 0; i < kLines; ++i) io.PrintNumber(i & 0x7FFF, true);
      sink.Flush();
    });
  }
  {
    ConsoleIo io(ConsoleSetup{&screen, &display, &keys, nullptr, false});
    Measure("console PrintText(mnemonic, end line)", [&] {
      for (int i = 0; i < kLines; ++i) io.PrintText(kMnemonics[i % 6], true);
    });
  }
  ::close(null_fd);
  return 0;
}
