#pragma once
// The character set a terminal speaks, as the locale names it: how each code page 437 glyph is
// written to the terminal and what a byte typed on it stands for.
//
// UTF-8: every glyph in UTF-8 (terminal_glyphs.h), typed UTF-8 read by the key decoder.
// Any other set: every glyph is one byte, so one column. A glyph the set has as a character of
// its own in 0xA0-0xFF is written as that byte; any other (the set lacks it, or has it only as a
// byte in 0x80-0x9F, which an 8-bit terminal takes for a control, or as a sequence of several
// bytes, or as the byte 0xFF, which some 8-bit terminals swallow) as its ASCII stand-in.
// Printable ASCII is written as itself. A typed byte below 0x80 is
// ASCII; one in 0xA0-0xFF stands for the glyph of the character it is in the set, if code page
// 437 has it; any other has no glyph. A set the host cannot convert (unknown name, no
// conversion modules) is taken as ASCII: stand-ins only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvoc {

class TerminalCharset {
 public:
  static TerminalCharset Utf8();
  // The set that nl_langinfo(CODESET) names (for instance "UTF-8", "ISO-8859-1",
  // "ANSI_X3.4-1968"); conversions through iconv, done here once.
  static TerminalCharset ForCodeset(std::string_view codeset);
  // ForCodeset for the terminal the program runs on. tmux takes only UTF-8 from its panes, so
  // inside it (TMUX set) a set other than UTF-8 writes every glyph as its ASCII stand-in; typed
  // bytes are read in the set all the same.
  static TerminalCharset ForTerminal(std::string_view codeset, bool inside_tmux);

  bool is_utf8() const { return utf8_; }

  // The bytes that draw the glyph of a code page 437 byte in one column.
  std::string_view Glyph(std::uint8_t byte) const {
    const Encoded& g = glyphs_[byte];
    return std::string_view(g.bytes, g.length);
  }

  // For a set other than UTF-8: the code page 437 byte that a byte of 0x80 or above, typed on
  // the terminal, stands for.
  std::optional<std::uint8_t> TypedByte(std::uint8_t byte) const;

 private:
  struct Encoded {
    char bytes[3] = {};
    std::uint8_t length = 0;
  };
  static constexpr std::int16_t kNoGlyph = -1;

  bool utf8_ = true;
  std::array<Encoded, 256> glyphs_{};
  std::array<std::int16_t, 256> typed_{};  // a code page 437 byte, or kNoGlyph
};

// The character set of the locale the environment chooses for characters (LC_ALL, LC_CTYPE,
// LANG, as setlocale(LC_CTYPE, "") reads them), as nl_langinfo(CODESET) names it; the C locale's
// when the environment names no locale the host has. The process's locale is left as it was.
std::string LocaleCodeset();

}  // namespace marvoc
