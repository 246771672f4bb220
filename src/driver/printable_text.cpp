/*
 * Makes names and paths readable on one line of a terminal. Control bytes become visible escapes,
 * and bytes from 0x80 up do too when the caller asks. For a host path the UTF-8 check decides that
 * choice.
 */
#include "driver/printable_text.h"

#include <cstdio>

namespace marvoc {

std::string PrintableText(std::string_view text, bool escape_high_bytes) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || (escape_high_bytes && byte >= 0x80)) {
      // Four characters and the terminating NUL: byte 0x0A becomes \x0A.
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

// Valid UTF-8 without C1 controls: text a UTF-8 terminal shows as characters.
bool IsShownAsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // Length 0 marks a byte that cannot lead: 0x80-0xC1 or 0xF5 and above. The second test catches
    // a sequence cut off by the end, so the reads below stay inside the text.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    // U+0080-U+009F are the C1 controls, which some terminals act on in UTF-8 too.
    if (lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string PrintableHostPath(std::string_view path) {
  // One bad sequence anywhere gets every high byte of the path escaped.
  return PrintableText(path, !IsShownAsUtf8(path));
}

}  // namespace marvoc
