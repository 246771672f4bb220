#include "terminal/host_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "terminal/fd_byte_sink.h"
#include "terminal/redirected_key_source.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_keyboard.h"
#include "terminal/terminal_port.h"
#include "terminal/terminal_session.h"

namespace marvoc {
namespace {

// A descriptor on the same terminal as fd that can be written: standard input may well have
// been opened for reading only. -1 if there is none.
int OpenForWriting(int fd) {
  char name[256];
  if (::ttyname_r(fd, name, sizeof name) == 0) {
    const int opened = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (opened >= 0) return opened;
  }
  const int mode = ::fcntl(fd, F_GETFL);
  if (mode >= 0 && (mode & O_ACCMODE) != O_RDONLY) return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return -1;
}

// Whether the environment variable is set to something.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// A terminal that takes no escape sequences (editor shells, some CI consoles).
bool TerminalIsDumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

}  // namespace

HostConsole::HostConsole() {
  const bool dumb = TerminalIsDumb();
  const bool output_is_console = !dumb && ::isatty(STDOUT_FILENO) == 1;
  input_is_console_ = !dumb && ::isatty(STDIN_FILENO) == 1;
  output_is_terminal_ = dumb && ::isatty(STDOUT_FILENO) == 1;
  terminal_echoes_answers_ = output_is_terminal_ && ::isatty(STDIN_FILENO) == 1;
  const bool colours = !IsSet("NO_COLOR");

  int display_fd = -1;
  if (output_is_console) {
    display_fd = STDOUT_FILENO;
  } else {
    // A terminal that takes no screen (TERM=dumb) is written to in the usual pieces.
    const std::size_t capacity =
        output_is_terminal_ ? FdByteSink::kDefaultCapacity : FdByteSink::kBulkCapacity;
    redirected_ = std::make_unique<FdByteSink>(STDOUT_FILENO, capacity);
    // The screen (the echo of answers) goes to the keyboard's terminal. With no keyboard
    // either (a script), no terminal was given to us: the screen stays in memory.
    if (input_is_console_) {
      own_tty_fd_ = OpenForWriting(STDIN_FILENO);
      if (own_tty_fd_ >= 0 && ::isatty(own_tty_fd_) == 1) display_fd = own_tty_fd_;
    }
  }
  // The screen and the keyboard speak the locale's character set, chosen once.
  const TerminalCharset charset = TerminalCharset::ForTerminal(LocaleCodeset(), IsSet("TMUX"));
  if (display_fd >= 0) {
    port_ = std::make_unique<FdTerminalPort>(display_fd);
    terminal_display_ = std::make_unique<TerminalDisplay>(*port_, charset, colours);
    display_ = terminal_display_.get();
  } else {
    display_ = &null_display_;
  }

  if (input_is_console_) {
    TerminalDisplay* redraw = terminal_display_.get();
    keys_ = std::make_unique<TerminalKeyboard>(STDIN_FILENO, [redraw] {
      if (redraw != nullptr) redraw->RedrawIfResized();
    }, charset);
  } else {
    keys_ = std::make_unique<RedirectedKeySource>(STDIN_FILENO);
  }

  BeginTerminalSession(
      TerminalSessionSetup{input_is_console_ ? STDIN_FILENO : -1, display_fd, colours});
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
