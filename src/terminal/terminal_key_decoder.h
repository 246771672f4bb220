#pragma once
// Turns the bytes an xterm-compatible terminal (xterm, tmux, the Linux console, rxvt) sends for
// key presses into keys. Pure: it is fed bytes and told when no further byte came within the
// short wait that tells a lone Esc from the start of an escape sequence.
//
// Typed characters, in UTF-8 or the single-byte set the terminal speaks (terminal_charset.h),
// become their code page 437 byte; one without such a byte is kRefused.
// Sequences it does not know (Up, Down, Page Up, Alt combinations, ...) are kOtherSpecial.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "ports/key.h"
#include "terminal/terminal_charset.h"

namespace marvoc {

class TerminalKeyDecoder {
 public:
  explicit TerminalKeyDecoder(TerminalCharset charset = TerminalCharset::Utf8())
      : charset_(std::move(charset)) {}

  void Feed(std::uint8_t byte);
  // The wait after a partial sequence ran out: a lone Esc is the Esc key, anything else
  // unfinished is an unknown key.
  void Timeout();
  // Bytes of an unfinished sequence are held: the reader should wait briefly for the rest and
  // call Timeout() if none comes.
  bool HasPartial() const { return state_ != State::kGround; }

  bool HasKey() const { return !keys_.empty(); }
  // The oldest decoded key. Only when HasKey().
  Key TakeKey();

  // Forgets decoded keys and any partial sequence (type-ahead is being discarded).
  void Clear();

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8 };

  void Ground(std::uint8_t byte);
  void Escape(std::uint8_t byte);
  void Csi(std::uint8_t byte);
  void Ss3(std::uint8_t byte);
  void LinuxFunction(std::uint8_t byte);
  void Utf8(std::uint8_t byte);
  void StartUtf8(std::uint8_t lead);
  void FinishCsi(std::uint8_t final_byte);
  void FinishSs3(std::uint8_t final_byte);
  void EmitCharacter(char32_t code_point);
  void Emit(Key key);
  void Emit(KeyCode code) { Emit(SpecialKey(code)); }

  const TerminalCharset charset_;
  std::deque<Key> keys_;
  State state_ = State::kGround;
  // Parameter and intermediate bytes of the sequence being read, kept to a bounded length.
  std::string params_;
  bool params_overflow_ = false;
  // An Esc came right before a character: Alt with that character, an unsupported key.
  bool alt_ = false;
  char32_t code_point_ = 0;
  int utf8_remaining_ = 0;
  char32_t utf8_minimum_ = 0;
};

}  // namespace marvoc
