/*
 * Turns the text of database fields into numbers and byte arrays, refusing a malformed value whole
 * instead of keeping the part that parses. Fixed-length digests share one template that demands
 * the exact digit count, while sizes and small numbers cap their length before adding up digits.
 * The parsers report failure as an empty optional and leave the error message to the caller.
 */
#include "dat/field_values.h"

#include <cstring>

namespace marvoc::dat {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> ParseHexBytes(std::string_view text) {
  // Checked first so that 2 * i + 1 stays inside the text in the loop.
  if (text.size() != 2 * N) return std::nullopt;
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return bytes;
}

}  // namespace

std::optional<std::uint64_t> ParseSize(std::string_view text) {
  std::uint64_t value = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    // Fifteen digits are 60 bits, so the shifts lose nothing. A bare "0x" is too short for this
    // branch and fails as decimal on its 'x'.
    if (text.empty() || text.size() > 15) return std::nullopt;
    for (char c : text) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
  }
  if (text.empty() || text.size() > 19) return std::nullopt;  // 19 digits stay under 2^63
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::optional<int> ParseSmallNumber(std::string_view text, int max) {
  // Five digits reach 99999 at most, so value cannot overflow. Leading zeros count: "00012" gives
  // 12, "000012" is refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseCrc32(std::string_view text) {
  const auto bytes = ParseHexBytes<4>(text);
  if (!bytes) return std::nullopt;
  // The first pair is the most significant byte: "0000010A" gives 266. Widening before the shift
  // keeps the top byte out of int's sign bit.
  return std::uint32_t{(*bytes)[0]} << 24 | std::uint32_t{(*bytes)[1]} << 16 |
         std::uint32_t{(*bytes)[2]} << 8 | (*bytes)[3];
}

std::optional<Sha1Bytes> ParseSha1(std::string_view text) { return ParseHexBytes<20>(text); }

std::optional<HeaderBytes> ParseHeaderHex(std::string_view text) {
  HeaderBytes bytes{};
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    // Blanks are skipped only where a pair would start, so "4E 45" passes and "4 E45" fails. The
    // count test refuses a seventeenth pair before it is written past the array.
    if (i + 1 >= text.size() || count == bytes.size()) return std::nullopt;
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[count++] = static_cast<std::uint8_t>(high << 4 | low);
    i += 2;
  }
  if (count != bytes.size()) return std::nullopt;
  return bytes;
}

bool IsHexOfLength(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text) {
    if (HexDigit(c) < 0) return false;
  }
  return true;
}

std::string Quoted(std::string_view value) {
  constexpr std::size_t kShown = 40;
  std::string quoted = "'";
  quoted += value.substr(0, kShown);
  if (value.size() > kShown) quoted += "...";
  quoted += "'";
  return quoted;
}

}  // namespace marvoc::dat
