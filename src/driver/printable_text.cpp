#include "driver/printable_text.h"

#include <cstdio>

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

}  // namespace marvoc
