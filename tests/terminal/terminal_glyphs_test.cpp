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
    EXPECT_EQ(Cp437GlyphUtf8(static_cast<std::uint8_t>(c.byte)), c.utf8) << c.byte;
  }
}

TEST(Cp437Glyphs, EveryGlyphMapsBackToItsByte) {
  // Byte 0 is drawn as a blank, which is typed as the blank (32).
  for (int b = 1; b < 256; ++b) {
    const auto back = Cp437FromCodePoint(Cp437CodePoint(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437Glyphs, CharactersWithoutAByte) {
  EXPECT_FALSE(Cp437FromCodePoint(U'€').has_value());
  EXPECT_FALSE(Cp437FromCodePoint(U'œ').has_value());
  EXPECT_FALSE(Cp437FromCodePoint(0x1F600).has_value());  // an emoji
  EXPECT_FALSE(Cp437FromCodePoint(0x0007).has_value());   // a control code point
  EXPECT_EQ(Cp437FromCodePoint(U'β'), 0xE1);              // typed for the sharp s glyph
}

}  // namespace
}  // namespace marvoc
