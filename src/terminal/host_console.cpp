#include "terminal/host_console.h"

#include <fcntl.h>
#include <unistd.h>

#include "terminal/fd_byte_sink.h"
#include "terminal/redirected_key_source.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_keyboard.h"
#include "terminal/terminal_port.h"
#include "terminal/terminal_session.h"

namespace marvoc {

HostConsole::HostConsole() {
  const bool output_is_console = ::isatty(STDOUT_FILENO) == 1;
  input_is_console_ = ::isatty(STDIN_FILENO) == 1;

  int display_fd = -1;
  if (output_is_console) {
    display_fd = STDOUT_FILENO;
  } else {
    redirected_ = std::make_unique<FdByteSink>(STDOUT_FILENO);
    // The screen (the echo of answers) goes to the controlling terminal if there is one.
    own_tty_fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (own_tty_fd_ >= 0 && ::isatty(own_tty_fd_) == 1) display_fd = own_tty_fd_;
  }
  if (display_fd >= 0) {
    port_ = std::make_unique<FdTerminalPort>(display_fd);
    terminal_display_ = std::make_unique<TerminalDisplay>(*port_);
    display_ = terminal_display_.get();
  } else {
    display_ = &null_display_;
  }

  if (input_is_console_) {
    TerminalDisplay* redraw = terminal_display_.get();
    keys_ = std::make_unique<TerminalKeyboard>(STDIN_FILENO, [redraw] {
      if (redraw != nullptr) redraw->RedrawIfResized();
    });
  } else {
    keys_ = std::make_unique<RedirectedKeySource>(STDIN_FILENO);
  }

  BeginTerminalSession(TerminalSessionSetup{input_is_console_ ? STDIN_FILENO : -1, display_fd});
}

HostConsole::~HostConsole() {
  Restore();
  if (own_tty_fd_ >= 0) ::close(own_tty_fd_);
}

void HostConsole::Restore() {
  if (redirected_) redirected_->Flush();
  RestoreTerminalSession();
}

}  // namespace marvoc
