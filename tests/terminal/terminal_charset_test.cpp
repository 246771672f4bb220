#include "terminal/terminal_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_glyphs.h"

namespace marvoc {
namespace {

std::uint8_t Byte(std::string_view glyph) {
  EXPECT_EQ(glyph.size(), 1u);
  return glyph.empty() ? 0 : static_cast<std::uint8_t>(glyph[0]);
}

TEST(TerminalCharset, Utf8WritesEveryGlyphInUtf8) {
  for (const char* name : {"UTF-8", "utf8", "UTF8"}) {
    const TerminalCharset charset = TerminalCharset::ForCodeset(name);
    EXPECT_TRUE(charset.is_utf8()) << name;
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(charset.Glyph(static_cast<std::uint8_t>(b)),
                Cp437GlyphUtf8(static_cast<std::uint8_t>(b)))
          << name << " " << b;
    }
  }
}

// Whatever the set, every glyph is one byte: printable ASCII, or a byte of 0xA0 and above that
// the set has for it. Never a control byte, never 0x80-0x9F.
void ExpectOneSafeByteEach(const TerminalCharset& charset, bool ascii_only, const char* name) {
  EXPECT_FALSE(charset.is_utf8()) << name;
  for (int b = 0; b < 256; ++b) {
    const std::uint8_t out = Byte(charset.Glyph(static_cast<std::uint8_t>(b)));
    const bool printable_ascii = out >= 0x20 && out < 0x7F;
    EXPECT_TRUE(printable_ascii || (!ascii_only && out >= 0xA0))
        << name << ": glyph " << b << " as byte " << int{out};
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(out, b) << name;
    }
    if (printable_ascii) {
      EXPECT_EQ(out, Cp437AsciiStandIn(static_cast<std::uint8_t>(b))) << name;
    }
  }
}

TEST(TerminalCharset, AsciiAndSetsWithoutTheGlyphsUseStandInsOnly) {
  // The C locale's set; a multi-byte set whose box drawing takes two bytes (two columns); a
  // name the host does not know.
  for (const char* name : {"ANSI_X3.4-1968", "GB18030", "EUC-JP", "NO-SUCH-SET"}) {
    ExpectOneSafeByteEach(TerminalCharset::ForCodeset(name), /*ascii_only=*/true, name);
  }
}

TEST(TerminalCharset, EightBitSetsWriteTheirOwnCharacterOrAStandIn) {
  struct Case {
    const char* codeset;
    std::uint8_t glyph;
    std::uint8_t written;
  };
  const Case cases[] = {
      {"ISO-8859-1", 0x82, 0xE9},  // é
      {"ISO-8859-1", 0x81, 0xFC},  // ü
      {"ISO-8859-1", 0xE1, 0xDF},  // ß
      {"ISO-8859-1", 0xE6, 0xB5},  // µ
      {"ISO-8859-1", 0xAE, 0xAB},  // «
      {"ISO-8859-1", 20, 0xB6},    // ¶, a control byte's glyph the set has
      {"ISO-8859-1", 21, 0xA7},    // §
      {"ISO-8859-1", 0xFF, 0xA0},  // the no-break space
      {"ISO-8859-1", 0x98, 'y'},   // ÿ is 0xFF there, which some 8-bit terminals swallow
      {"ISO-8859-15", 0x98, 'y'},
      {"ISO-8859-1", 1, 'o'},    // ☺
      {"ISO-8859-1", 26, '>'},   // →
      {"ISO-8859-1", 127, '^'},  // ⌂
      {"ISO-8859-1", 0, ' '},
      {"ISO-8859-1", 0xC9, '+'},  // ╔
      {"ISO-8859-1", 0xCD, '-'},  // ═
      {"ISO-8859-1", 0xBA, '|'},  // ║
      {"ISO-8859-1", 0xB1, '#'},  // ▒
      {"ISO-8859-1", 0xDB, '#'},  // █
      {"ISO-8859-1", 0x9F, 'f'},  // ƒ
      // CP1252 has ƒ, but at 0x83: a C1 control byte on an 8-bit terminal.
      {"CP1252", 0x9F, 'f'},
      {"CP1252", 0x82, 0xE9},
      // KOI8-R has box drawing: ─ at 0x80 (not sent), ═ at 0xA0.
      {"KOI8-R", 0xC4, '-'},
      {"KOI8-R", 0xCD, 0xA0},
      {"KOI8-R", 0x82, 'e'},  // no é
  };
  for (const Case& c : cases) {
    const TerminalCharset charset = TerminalCharset::ForCodeset(c.codeset);
    EXPECT_EQ(Byte(charset.Glyph(c.glyph)), c.written) << c.codeset << " glyph " << int{c.glyph};
  }
  for (const char* name : {"ISO-8859-1", "ISO-8859-15", "CP1252", "KOI8-R", "ISO-8859-7"}) {
    ExpectOneSafeByteEach(TerminalCharset::ForCodeset(name), /*ascii_only=*/false, name);
  }
}

// Inside tmux, which takes only UTF-8 from a pane, an 8-bit locale gets ASCII stand-ins only;
// outside it, and in a UTF-8 locale, the set is the locale's as ever.
TEST(TerminalCharset, InsideTmuxOnlyUtf8OrAsciiIsSent) {
  ExpectOneSafeByteEach(TerminalCharset::ForTerminal("ISO-8859-1", true), /*ascii_only=*/true,
                        "ISO-8859-1 in tmux");
  EXPECT_EQ(Byte(TerminalCharset::ForTerminal("ISO-8859-1", true).Glyph(0x82)), 'e');
  EXPECT_EQ(TerminalCharset::ForTerminal("ISO-8859-1", true).TypedByte(0xE9), 0x82);
  EXPECT_EQ(Byte(TerminalCharset::ForTerminal("ISO-8859-1", false).Glyph(0x82)), 0xE9);
  EXPECT_TRUE(TerminalCharset::ForTerminal("UTF-8", true).is_utf8());
  EXPECT_EQ(TerminalCharset::ForTerminal("UTF-8", true).Glyph(0x82), "\u00e9");
}

TEST(TerminalCharset, TypedBytesStandForTheirGlyphs) {
  struct Case {
    const char* codeset;
    std::uint8_t typed;
    int glyph;  // -1: none
  };
  const Case cases[] = {
      {"ISO-8859-1", 0xE9, 0x82},  // é
      {"ISO-8859-1", 0xC9, 0x90},  // É
      {"ISO-8859-1", 0xB6, 20},    // ¶
      {"ISO-8859-1", 0xDF, 0xE1},  // ß
      {"ISO-8859-1", 0xA0, 0xFF},  // no-break space
      {"ISO-8859-1", 0xA4, -1},    // ¤: code page 437 has no such glyph
      {"ISO-8859-1", 0xC3, -1},    // Ã
      {"ISO-8859-1", 0x9B, -1},    // a C1 control
      {"ISO-8859-1", 0x80, -1},
      {"ISO-8859-7", 0xE1, 0xE0},  // α
      {"ISO-8859-7", 0xE2, 0xE1},  // β, typed for the sharp s
      {"KOI8-R", 0xA0, 0xCD},      // ═
      {"KOI8-R", 0x80, -1},        // ─, but in the C1 range
      {"ANSI_X3.4-1968", 0xE9, -1},
  };
  for (const Case& c : cases) {
    const auto glyph = TerminalCharset::ForCodeset(c.codeset).TypedByte(c.typed);
    EXPECT_EQ(glyph ? int{*glyph} : -1, c.glyph) << c.codeset << " byte " << int{c.typed};
  }
}

}  // namespace
}  // namespace marvoc
