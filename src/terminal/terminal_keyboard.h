#pragma once
// The keyboard of a terminal in raw mode (see terminal_session.h): reads the bytes the terminal
// sends and decodes them into keys (terminal_key_decoder.h). A lone Esc is told from the start
// of a sequence by waiting kEscapeWaitMillis for a following byte.
//
// Keys typed while the program is busy wait in the terminal's input buffer until read.

#include <functional>

#include "ports/key_source.h"
#include "terminal/terminal_key_decoder.h"

namespace marvoc {

class TerminalKeyboard final : public KeySource {
 public:
  static constexpr int kEscapeWaitMillis = 50;

  // fd: the terminal, not owned. on_resize: called when the terminal changes size while a key
  // is awaited (to redraw the screen); may be empty. charset: the set the terminal types in.
  TerminalKeyboard(int fd, std::function<void()> on_resize,
                   TerminalCharset charset = TerminalCharset::Utf8());

  // Waits for the next key. If the terminal has gone away (end of input, read error) it
  // returns kEndOfInput, again on every later call.
  Key ReadKey() override;
  // Drops what the terminal holds unread and what was read but not yet taken.
  void DiscardTypeAhead() override;

 private:
  enum class Wait { kInput, kTimeout, kResize, kGone };
  Wait WaitForInput(int timeout_millis);
  bool ReadAvailable();

  int fd_;
  std::function<void()> on_resize_;
  TerminalKeyDecoder decoder_;
  bool gone_ = false;
};

}  // namespace marvoc
