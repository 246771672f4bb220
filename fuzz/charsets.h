#pragma once
// The terminal character sets the terminal targets try: UTF-8 and a few single-byte sets of
// different kinds (Latin-1, plain ASCII, a Cyrillic set, and one with characters in
// 0x80-0x9F), each converted through iconv once.

#include <array>

#include "terminal/terminal_charset.h"

namespace marvoc::fuzz {

inline constexpr int kCharsetCount = 5;

inline const TerminalCharset& CharsetNumber(int n) {
  static const std::array<TerminalCharset, kCharsetCount> charsets = {
      TerminalCharset::Utf8(), TerminalCharset::ForCodeset("ISO-8859-1"),
      TerminalCharset::ForCodeset("ANSI_X3.4-1968"), TerminalCharset::ForCodeset("KOI8-R"),
      TerminalCharset::ForCodeset("CP1252")};
  return charsets[static_cast<unsigned>(n) % kCharsetCount];
}

}  // namespace marvoc::fuzz
