#include "terminal/terminal_port.h"

#include <sys/ioctl.h>
#include <time.h>

#include "ports/visible_acts.h"
#include "posix/write_all.h"
#include "terminal/terminal_session.h"

namespace marvoc {

void FdTerminalPort::Write(std::string_view bytes) {
  // A terminal that is gone (hung up, closed) is drawn on no more; the program keeps running.
  // One that is the shell's for now (the program runs in the background) is not drawn on
  // either: it gets the whole screen when it is given back.
  if (broken_ || !TerminalIsHeld()) return;
  if (posix::WriteAll(fd_, bytes) != 0) broken_ = true;
  // Whatever another program did while the write waited is to be seen by the next file read.
  NoteVisibleAct();
}

TerminalSize FdTerminalPort::Size() {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) return {};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

std::uint64_t FdTerminalPort::ResizeCount() { return TerminalResizeCount(); }

std::int64_t FdTerminalPort::NowNanos() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace marvoc
