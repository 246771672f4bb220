/*
 * Turns outside text into text that can be shown, copying what is harmless and escaping or
 * replacing the rest. PrintableText and AppendJsonString step by Utf8SequenceLength and share the
 * control character test, but treat malformed bytes differently: the first keeps their values as
 * \xNN, the second gives them up for U+FFFD. PrintableDosText decodes nothing and judges each byte
 * alone.
 */
#include "runtime/printable_text.h"

#include "runtime/utf8_sequence.h"

#include "runtime/utf8_sequence.h"

namespace marvoc {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void AppendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kUpperHex[byte >> 4];
  out += kUpperHex[byte & 0x0F];
}

// The code point of one well-formed UTF-8 character.
std::uint32_t CodePoint(std::string_view character) {
  const auto byte = [&character](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(character[i]));
  };
  // The caller must have checked the sequence, as an empty view would reach the four-byte case and
  // read past its end. Example: E2 80 AE gives 0x2000 | 0 | 0x2E = U+202E.
  switch (character.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

}  // namespace

bool IsControlCharacter(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string PrintableText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      // Byte by byte: the next byte may start a well-formed character of its own.
      AppendByteEscape(shown, static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    const std::string_view character = text.substr(i, length);
    // Doubled so that a typed \x1B, shown as \\x1B, stays distinct from the escaped byte 0x1B.
    if (character == "\\") {
      shown += "\\\\";
    } else if (IsControlCharacter(CodePoint(character))) {
      // The bytes are escaped, not the code point: U+0085 is shown as \xC2\x85.
      for (const char byte : character) AppendByteEscape(shown, static_cast<unsigned char>(byte));
    } else {
      shown += character;
    }
    i += length;
  }
  return shown;
}

std::string PrintableDosText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      AppendByteEscape(shown, byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += kReplacement;
      // One replacement stands for the whole cut sequence: E2 82 followed by "A" gives one U+FFFD,
      // then "A".
      i += Utf8BadSequenceLength(text, i);
      continue;
    }
    const std::string_view character = text.substr(i, length);
    const std::uint32_t code = CodePoint(character);
    if (character == "\"" || character == "\\") {
      out += '\\';
      out += character;
    } else if (IsControlCharacter(code)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kLowerHex[(code >> shift) & 0x0F];
    } else {
      out += character;
    }
    i += length;
  }
  out += '"';
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace marvoc
