#include "runtime/printable_text.h"

#include <cstdio>

#include "runtime/utf8_sequence.h"

namespace marvoc {

std::string PrintableText(std::string_view text, bool escape_high_bytes) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (escape_high_bytes && byte >= 0x80)) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

namespace {

// U+0080-U+009F are the C1 controls, which some terminals act on in UTF-8 too. In valid UTF-8
// a 0xC2 is always the lead byte of a two-byte character.
bool HasC1Control(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xC2 &&
        static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string PrintableHostPath(std::string_view path) {
  // Valid UTF-8 without C1 controls is text a UTF-8 terminal shows as characters.
  return PrintableText(path, !IsValidUtf8(path) || HasC1Control(path));
}

}  // namespace marvoc
