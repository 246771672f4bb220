#pragma once
// The console as this host provides it. Decided once at start:
// - standard output is the console when it is a terminal; otherwise output goes to it as bytes
//   and the screen is drawn on the terminal that standard input is, or, with standard input
//   redirected too, kept in memory only (no terminal is touched);
// - standard input is the keyboard when it is a terminal (read in raw mode); otherwise its bytes
//   are read one at a time as typed keys.
// Restore() puts the terminal back as it was found; it is safe to call more than once. The
// terminal is also put back on every signal that ends or stops the process (terminal_session.h).

#include <memory>

#include "ports/byte_sink.h"
#include "ports/display.h"
#include "ports/key_source.h"

namespace marvoc {

class HostConsole {
 public:
  virtual ~HostConsole() = default;
  virtual Display& display() = 0;
  virtual KeySource& keys() = 0;
  // Standard output as a byte stream when it is not the console; nullptr when it is.
  virtual ByteSink* redirected_output() = 0;
  virtual bool input_is_console() const = 0;
  virtual bool output_is_console() const = 0;
  // Puts the terminal back (modes, cursor shown, colours reset) and flushes output.
  virtual void Restore() = 0;
};

std::unique_ptr<HostConsole> OpenHostConsole();

}  // namespace marvoc
