#include "terminal/redirected_key_source.h"

#include "ports/visible_acts.h"

namespace marvoc {

Key RedirectedKeySource::ReadKey() {
  // A key read is a visible act: it waited, and the writer of a pipe can see it taken.
  while (const std::optional<std::uint8_t> byte = bytes_.Next()) {
    if (const std::optional<Key> key = keys_.Feed(*byte)) {
      NoteVisibleAct();
      return *key;
    }
  }
  NoteVisibleAct();
  return SpecialKey(KeyCode::kEndOfInput);
}

}  // namespace marvoc
