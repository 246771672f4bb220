#pragma once
// A pseudo-terminal for a test: the terminal end the code under test is given, and the other
// end the test reads what was written from (and types on).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace marvoc {

struct PseudoTerminal {
  int master = -1;    // the test's end
  int terminal = -1;  // the terminal, as a program sees it (not the controlling one)

  // Opens both ends; a failed step fails the test that asked.
  void Open() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
  }
  // What was written on the terminal and not read yet, waiting up to `wait_ms` for each
  // further piece.
  std::string Written(int wait_ms = 0) const {
    std::string out;
    char buffer[1024];
    pollfd readable{master, POLLIN, 0};
    while (::poll(&readable, 1, wait_ms) > 0 && (readable.revents & POLLIN)) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void Close() {
    if (terminal >= 0) ::close(terminal);
    if (master >= 0) ::close(master);
    terminal = master = -1;
  }
};

}  // namespace marvoc
