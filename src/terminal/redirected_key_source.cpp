#include "terminal/redirected_key_source.h"

namespace marvoc {

Key RedirectedKeySource::ReadKey() {
  while (const std::optional<std::uint8_t> byte = bytes_.Next()) {
    if (const std::optional<Key> key = keys_.Feed(*byte)) return *key;
  }
  return SpecialKey(KeyCode::kEndOfInput);
}

}  // namespace marvoc
