#include "terminal/terminal_glyphs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace marvoc {
namespace {

// Glyphs of the bytes 0-31 (the symbols a DOS screen shows for the control bytes).
constexpr char16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
};

// Glyphs of the bytes 128-255.
constexpr char16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// ASCII stand-ins for the bytes 0-31 and 128-255, in the order of the tables above.
// The faces o O, the heart v, the other suits, bullet and sun *, the male and female signs o +,
// the notes d.
constexpr char kLowStandIns[33] = " oOv****#o#o+dd*><|!PS-|^v><L-^v";
constexpr char kHighStandIns[129] =
    "CueaaaaceeeiiiAA"   // 80: accented letters by their base letter
    "EaAooouuyOUcLYPf"   // 90: cent, pound, yen, peseta, florin
    "aiounNao?--?" "?!<>"  // A0: ordinals, inverted marks, not signs, halves and quarters, quotes
    "###|++++++|+++++"   // B0: shades, then box drawing: vertical lines |, the rest +
    "++++-++++++++-++"   // C0: horizontal lines -
    "+++++++++++#####"   // D0: blocks #
    "aBrnEoutOOOd8oen"   // E0: Greek letters by likeness, infinity 8, intersection n
    "=+><||/~o..vn2# ";  // F0: signs by likeness, the square #, no-break space as a blank
static_assert(sizeof kLowStandIns == 33 && sizeof kHighStandIns == 129);

// Characters people type for a glyph that Unicode also has under another code point.
constexpr std::pair<char16_t, std::uint8_t> kTypedAliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign for omega
};

constexpr char32_t CodePointOf(int byte) {
  if (byte < 32) return kLowGlyphs[byte];
  if (byte < 127) return static_cast<char32_t>(byte);
  if (byte == 127) return 0x2302;
  return kHighGlyphs[byte - 128];
}

struct Utf8Glyph {
  char bytes[4] = {};
  std::uint8_t length = 0;
};

constexpr Utf8Glyph EncodeUtf8(char32_t cp) {
  Utf8Glyph g;
  if (cp < 0x80) {
    g.bytes[0] = static_cast<char>(cp);
    g.length = 1;
  } else if (cp < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    g.length = 2;
  } else {
    g.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    g.length = 3;
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> BuildUtf8Table() {
  std::array<Utf8Glyph, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = EncodeUtf8(CodePointOf(b));
  return table;
}

constexpr std::array<Utf8Glyph, 256> kUtf8Table = BuildUtf8Table();

// Code points of the glyphs outside ASCII, sorted, with their bytes: the reverse lookup.
struct ReverseEntry {
  char32_t code_point;
  std::uint8_t byte;
};

std::array<ReverseEntry, 160 + std::size(kTypedAliases)> BuildReverseTable() {
  std::array<ReverseEntry, 160 + std::size(kTypedAliases)> table{};
  std::size_t n = 0;
  for (int b = 1; b < 32; ++b) table[n++] = {CodePointOf(b), static_cast<std::uint8_t>(b)};
  for (int b = 127; b < 256; ++b) table[n++] = {CodePointOf(b), static_cast<std::uint8_t>(b)};
  for (const auto& [cp, byte] : kTypedAliases) table[n++] = {cp, byte};
  std::sort(table.begin(), table.begin() + n,
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.code_point < b.code_point; });
  return table;
}

}  // namespace

std::string_view Cp437GlyphUtf8(std::uint8_t byte) {
  const Utf8Glyph& g = kUtf8Table[byte];
  return std::string_view(g.bytes, g.length);
}

char32_t Cp437CodePoint(std::uint8_t byte) { return CodePointOf(byte); }

char Cp437AsciiStandIn(std::uint8_t byte) {
  if (byte < 32) return kLowStandIns[byte];
  if (byte < 127) return static_cast<char>(byte);
  if (byte == 127) return '^';  // the house
  return kHighStandIns[byte - 128];
}

std::optional<std::uint8_t> Cp437FromCodePoint(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
  static const auto reverse = BuildReverseTable();
  // The table has 31 + 129 + aliases entries; all of them are filled.
  auto it = std::lower_bound(
      reverse.begin(), reverse.end(), code_point,
      [](const ReverseEntry& e, char32_t cp) { return e.code_point < cp; });
  if (it != reverse.end() && it->code_point == code_point) return it->byte;
  return std::nullopt;
}

}  // namespace marvoc
