#pragma once
// Key presses as the line editor sees them, whatever produced them (a terminal, a redirected
// standard input, a test script).

#include <cstdint>

namespace marvoc {

enum class KeyCode {
  kCharacter,  // `character` holds the code page 437 byte
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kCtrlLeft,
  kCtrlRight,
  kCtrlEnd,
  kEscape,
  kTab,
  kInsert,
  kBreak,         // Ctrl-C or Ctrl-Break
  kFunction,      // F1-F12: do nothing
  kOtherSpecial,  // any other special key: the bell
  kRefused,       // a typed character with no code page 437 byte: the bell
  kEndOfInput,    // a redirected standard input has ended
};

struct Key {
  KeyCode code = KeyCode::kCharacter;
  std::uint8_t character = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

inline Key CharacterKey(std::uint8_t c) { return Key{KeyCode::kCharacter, c}; }
inline Key SpecialKey(KeyCode code) { return Key{code, 0}; }

}  // namespace marvoc
