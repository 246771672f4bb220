/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, and the ASCII
 * fallback for each byte. Fixed tables pin chosen values, while loops over the byte range check
 * properties that must hold for the whole set, so a wrong entry outside the tables can still show
 * up.
 */
#include "terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

namespace marvoc {
namespace {

TEST(Cp437Glyphs, KnownGlyphs) {
  struct Case {
    int byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0, " "},     {1, "☺"},  {2, "☻"},   {7, "•"},      {9, "○"}, {13, "♪"}, {27, "←"},
      {31, "▼"},    {'A', "A"}, {' ', " "}, {127, "⌂"},   {128, "Ç"}, {176, "░"}, {179, "│"},
      {201, "╔"},   {219, "█"}, {225, "ß"}, {227, "π"},   {254, "■"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) {
    // The int is streamed, so a failure prints the byte's number, not a raw character.
    EXPECT_EQ(Cp437GlyphUtf8(static_cast<std::uint8_t>(c.byte)), c.utf8) << c.byte;
  }
}

TEST(Cp437Glyphs, EveryGlyphMapsBackToItsByte) {
  // Byte 0 is drawn as a blank, which is typed as the blank (32).
  for (int b = 1; b < 256; ++b) {
    const auto back = Cp437FromCodePoint(Cp437CodePoint(static_cast<std::uint8_t>(b)));
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437Glyphs, CharactersWithoutAByte) {
  EXPECT_FALSE(Cp437FromCodePoint(U'€').has_value());
  EXPECT_FALSE(Cp437FromCodePoint(U'œ').has_value());
  EXPECT_FALSE(Cp437FromCodePoint(0x1F600).has_value());  // an emoji
  // Byte 7 does have a glyph, but it is the bullet, so only the bullet's code point leads back to
  // 7.
  EXPECT_FALSE(Cp437FromCodePoint(0x0007).has_value());   // a control code point
  // A second code point for byte 225, which the round trip above can't reach because that byte's
  // own glyph is ß.
  EXPECT_EQ(Cp437FromCodePoint(U'β'), 0xE1);              // typed for the sharp s glyph
}

TEST(Cp437Glyphs, AsciiStandIns) {
  for (int b = 0; b < 256; ++b) {
    const char c = Cp437AsciiStandIn(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(c, b);
    }
  }
  // The groups that share one stand-in.
  const auto expect_range = [](int first, int last, std::string_view allowed) {
    for (int b = first; b <= last; ++b) {
      // Passes for any one character of `allowed`; the table below pins which one, such as '|' for
      // 0xB3 and '+' for the corner 0xC9.
      EXPECT_NE(allowed.find(Cp437AsciiStandIn(static_cast<std::uint8_t>(b))),
                std::string_view::npos)
          << b;
    }
  };
  expect_range(0xB0, 0xB2, "#");    // shades
  expect_range(0xDB, 0xDF, "#");    // blocks
  expect_range(0xB3, 0xDA, "+-|");  // box drawing
  struct Case {
    int byte;
    char stand_in;
  };
  const Case cases[] = {
      {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '-'}, {0xC5, '+'}, {0xC9, '+'}, {0xD9, '+'},
      {24, '^'},   {25, 'v'},   {26, '>'},   {27, '<'},   {30, '^'},   {31, 'v'},   {16, '>'},
      {17, '<'},   {0, ' '},    {1, 'o'},    {0x80, 'C'}, {0x82, 'e'}, {0x8E, 'A'}, {0xA4, 'n'},
      {0xA8, '?'}, {0xE1, 'B'}, {0xE3, 'n'}, {0xF1, '+'}, {0xF8, 'o'}, {0xFD, '2'}, {0xFE, '#'},
      {0xFF, ' '}, {127, '^'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437AsciiStandIn(static_cast<std::uint8_t>(c.byte)), c.stand_in) << c.byte;
  }
}

}  // namespace
}  // namespace marvoc
