#include "terminal/terminal_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "ports/visible_acts.h"
#include "terminal/terminal_session.h"

namespace marvoc {

TerminalKeyboard::TerminalKeyboard(int fd, std::function<void()> on_resize, TerminalCharset charset)
    : fd_(fd), on_resize_(std::move(on_resize)), decoder_(std::move(charset)) {}

Key TerminalKeyboard::ReadKey() {
  while (!decoder_.HasKey()) {
    if (gone_) {
      // Whatever was half read cannot be finished now.
      decoder_.Timeout();
      if (decoder_.HasKey()) break;
      NoteVisibleAct();
      return SpecialKey(KeyCode::kEndOfInput);
    }
    const bool partial = decoder_.HasPartial();
    switch (WaitForInput(partial ? kEscapeWaitMillis : -1)) {
      case Wait::kInput:
        if (!ReadAvailable()) gone_ = true;
        break;
      case Wait::kTimeout:
        decoder_.Timeout();
        break;
      case Wait::kResize:
        if (on_resize_) on_resize_();
        break;
      case Wait::kGone:
        gone_ = true;
        break;
    }
  }
  // A key read is a visible act: it waited for the user.
  NoteVisibleAct();
  return decoder_.TakeKey();
}

void TerminalKeyboard::DiscardTypeAhead() {
  // In the background the flush stops the process until it is brought back (SIGTTOU), and then
  // fails as interrupted: it is made again.
  while (::tcflush(fd_, TCIFLUSH) != 0 && errno == EINTR) {
  }
  decoder_.Clear();
}

TerminalKeyboard::Wait TerminalKeyboard::WaitForInput(int timeout_millis) {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {TerminalResizeWakeFd(), POLLIN, 0}};
    const int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_millis);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Wait::kGone;
    }
    if (n == 0) return Wait::kTimeout;
    if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) {
      ClearTerminalResizeWake();
      // A partial sequence keeps its wait: a resize in the middle restarts it, which is fine.
      return Wait::kResize;
    }
    if (fds[0].revents & POLLIN) return Wait::kInput;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Wait::kGone;
  }
}

bool TerminalKeyboard::ReadAvailable() {
  // One byte per read, as every kind of standard input is read: what is typed ahead stays in
  // the terminal until a question takes it (a sequence's later bytes follow at once).
  std::uint8_t byte = 0;
  const ssize_t n = ::read(fd_, &byte, 1);
  if (n > 0) {
    decoder_.Feed(byte);
    return true;
  }
  // Interrupted by job control: read in the background, the process was stopped (SIGTTIN) and
  // the shell may have taken what the wait saw. Back to the wait, which redraws if the process
  // was brought back, rather than a read that blocks until the next key. Nothing to read yet
  // goes back to the wait too; an end or any other failure means the terminal is gone.
  return n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace marvoc
