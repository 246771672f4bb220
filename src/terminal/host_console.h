#pragma once
// The console as this host provides it. Decided once at start:
// - standard output is the console when it is a terminal; otherwise output goes to it as bytes
//   and the screen is drawn on the terminal that standard input is, or, with standard input
//   redirected too, kept in memory only (no terminal is touched);
// - standard input is the keyboard when it is a terminal (read in raw mode); otherwise its bytes
//   are read one at a time as typed keys;
// - TERM=dumb: neither stream counts as a terminal, so no escape sequence is sent and no mode is
//   changed; answers typed on a terminal are read as its line discipline hands them over, and
//   when standard output is a terminal too, it already shows them (terminal_echoes_answers);
// - NO_COLOR (not empty): the screen is drawn without colour sequences;
// - inside tmux (TMUX set) in a locale that is not UTF-8, glyphs are ASCII stand-ins.
// Restore() puts the terminal back as it was found; it is safe to call more than once. The
// terminal is also put back on every signal that ends or stops the process (terminal_session.h),
// and on destruction.

#include <memory>

#include "ports/byte_sink.h"
#include "ports/display.h"
#include "ports/key_source.h"

namespace marvoc {

class FdTerminalPort;
class TerminalDisplay;

class HostConsole {
 public:
  HostConsole();
  ~HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  Display& display() { return *display_; }
  KeySource& keys() { return *keys_; }
  // Standard output as a byte stream when it is not the console; nullptr when it is.
  ByteSink* redirected_output() { return redirected_.get(); }
  bool input_is_console() const { return input_is_console_; }
  bool terminal_echoes_answers() const { return terminal_echoes_answers_; }
  // Standard output is a terminal taken as a byte stream (TERM=dumb).
  bool output_is_terminal() const { return output_is_terminal_; }
  // Puts the terminal back (modes, cursor shown, colours reset) and flushes output.
  void Restore();

 private:
  bool input_is_console_ = false;
  bool terminal_echoes_answers_ = false;
  bool output_is_terminal_ = false;
  int own_tty_fd_ = -1;
  std::unique_ptr<ByteSink> redirected_;
  std::unique_ptr<FdTerminalPort> port_;
  std::unique_ptr<TerminalDisplay> terminal_display_;
  NullDisplay null_display_;
  Display* display_ = nullptr;
  std::unique_ptr<KeySource> keys_;
};

}  // namespace marvoc
