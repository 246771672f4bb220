#include "info/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/printable_text.h"
#include "terminal/pseudo_terminal.h"

namespace marvoc::info {
namespace {

// A pseudo-terminal for the line to be drawn on: the test reads the other end.
class ProgressLineOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    pty_.Open();
    terminal_ = pty_.terminal;
    termios modes{};
    ASSERT_EQ(::tcgetattr(terminal_, &modes), 0);
    ::cfmakeraw(&modes);  // the bytes as written
    ASSERT_EQ(::tcsetattr(terminal_, TCSANOW, &modes), 0);
    SetColumns(80);
  }
  void TearDown() override { pty_.Close(); }
  void SetColumns(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ASSERT_EQ(::ioctl(terminal_, TIOCSWINSZ, &size), 0);
  }
  // What reached the terminal so far.
  std::string Drawn() { return pty_.Written(50); }

  PseudoTerminal pty_;
  int terminal_ = -1;
};

TEST_F(ProgressLineOnPty, AScanShorterThanASecondDrawsNothing) {
  const auto start = std::chrono::steady_clock::now();
  ProgressLine line(terminal_);
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(800)) {
    line.Show({1, 2, "a.nes"});
    line.Erase();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Drawn(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  line.Show({1, 2, "a.nes"});
  EXPECT_EQ(Drawn(), "\rmarvoc: 1 of 2 files: a.nes\r");
  line.Erase();
  EXPECT_EQ(Drawn(), "\r" + std::string(27, ' ') + "\r");
}

TEST_F(ProgressLineOnPty, ShowsNamesByTheRuleForOutsideText) {
  ProgressLine line(terminal_);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const char* names[] = {
      "plain.nes",
      "tab\there",
      "x\x1B[2J\x7F",
      "raw\x9B"
      "2J",
      "c1\xC2\x9B\xC2\x9D",
      "bidi\xE2\x80\xAE",
      "\xD8\x9C\xE2\x81\xA6",
      "back\\slash",
      "no\xFF"
      "utf8",
      "caf\xC3\xA9",
  };
  for (const char* name : names) {
    SCOPED_TRACE(PrintableText(name));
    line.Show({3, 7, name});
    EXPECT_EQ(Drawn(), "\rmarvoc: 3 of 7 files: " + PrintableText(name) + "\r");
    line.Erase();
    Drawn();
  }
}

TEST_F(ProgressLineOnPty, ALongNameIsCutAtACharacter) {
  SetColumns(30);  // 29 bytes drawn; "marvoc: 1 of 1 files: " is 22 of them
  ProgressLine line(terminal_);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  struct Case {
    const char* name;
    const char* drawn;
  };
  for (const Case& c :
       {Case{"abcdefghij", "abcdefg"}, Case{"abcdef\xC3\xA9x", "abcdef"},
        Case{"abcde\xE2\x82\xAC", "abcde"}, Case{"abcd\xE2\x82\xAC", "abcd\xE2\x82\xAC"},
        Case{"\xF0\x9F\x8E\xAE\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"}}) {
    SCOPED_TRACE(PrintableText(c.name));
    line.Show({1, 1, c.name});
    EXPECT_EQ(Drawn(), std::string("\rmarvoc: 1 of 1 files: ") + c.drawn + "\r");
    line.Erase();
    Drawn();
  }
}

}  // namespace
}  // namespace marvoc::info
