#pragma once
// A key source that replays a script: the keys given, in order, then the end of input forever
// (like a redirected standard input that has ended).

#include <cstdint>
#include <deque>
#include <string_view>

#include "ports/key_source.h"
#include "ports/visible_acts.h"

namespace marvoc {

class ScriptedKeys final : public KeySource {
 public:
  // Queues each byte of `text` as a typed character.
  ScriptedKeys& Type(std::string_view text) {
    for (const char c : text) keys_.push_back(CharacterKey(static_cast<std::uint8_t>(c)));
    return *this;
  }
  ScriptedKeys& Press(KeyCode code) {
    keys_.push_back(SpecialKey(code));
    return *this;
  }
  // Typed text followed by Enter.
  ScriptedKeys& Line(std::string_view text) { return Type(text).Press(KeyCode::kEnter); }

  // A key read is a visible act, as on the keyboard.
  Key ReadKey() override {
    ++reads_;
    NoteVisibleAct();
    if (keys_.empty()) return SpecialKey(KeyCode::kEndOfInput);
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void DiscardTypeAhead() override { ++discards_; }

  std::size_t remaining() const { return keys_.size(); }
  int reads() const { return reads_; }
  int discards() const { return discards_; }

 private:
  std::deque<Key> keys_;
  int reads_ = 0;
  int discards_ = 0;
};

}  // namespace marvoc
