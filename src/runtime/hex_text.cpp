/*
 * Writes the high half of each byte first: 0x0A 0xF3 gives "0af3", or "0A F3" when spaced and
 * upper are set.
 */
#include "runtime/hex_text.h"

namespace marvoc {

std::string HexText(std::span<const std::uint8_t> bytes, bool spaced, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (spaced && i > 0) hex += ' ';
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 0x0F];
  }
  return hex;
}

}  // namespace marvoc
