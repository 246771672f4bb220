#pragma once
// Standard input bytes as typed keys, when standard input is not the keyboard. CR ends an
// answer, and so does LF unless it directly follows a CR (the LF of a CR LF pair is passed
// over). 3 is the break key, 8 Backspace, 9 Tab, 27 Esc; every other byte is a character.

#include <cstdint>
#include <optional>

#include "ports/key.h"

namespace marvoc {

class ByteKeys {
 public:
  // The key the byte stands for, or nothing for the LF right after a CR.
  std::optional<Key> Feed(std::uint8_t byte) {
    const bool after_cr = after_cr_;
    after_cr_ = byte == 13;
    switch (byte) {
      case 10:
        if (after_cr) return std::nullopt;
        return SpecialKey(KeyCode::kEnter);
      case 13:
        return SpecialKey(KeyCode::kEnter);
      case 3:
        return SpecialKey(KeyCode::kBreak);
      case 8:
        return SpecialKey(KeyCode::kBackspace);
      case 9:
        return SpecialKey(KeyCode::kTab);
      case 27:
        return SpecialKey(KeyCode::kEscape);
      default:
        return CharacterKey(byte);
    }
  }

 private:
  bool after_cr_ = false;
};

}  // namespace marvoc
