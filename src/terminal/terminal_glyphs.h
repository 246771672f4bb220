#pragma once
// Code page 437 glyphs: the character each byte is drawn as (in UTF-8, or as an ASCII stand-in),
// and the byte a typed character stands for.
//
// Every byte has a glyph, the control bytes included (1 is a smiling face, 127 a house);
// byte 0 is drawn as a blank and byte 255 as a no-break space, as a DOS screen shows them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace marvoc {

// The UTF-8 bytes of the glyph for a code page 437 byte (1 to 3 bytes).
std::string_view Cp437GlyphUtf8(std::uint8_t byte);

// The Unicode code point drawn for a code page 437 byte.
char32_t Cp437CodePoint(std::uint8_t byte);

// The printable ASCII character that stands in for a glyph on a terminal whose character set
// lacks it, chosen for likeness: box drawing as + - |, shades and blocks as #, arrows as < > ^ v,
// accented letters as their base letter, other symbols as a close letter or sign, or ?.
// Printable ASCII stands for itself.
char Cp437AsciiStandIn(std::uint8_t byte);

// The code page 437 byte whose glyph is the character, if there is one. ASCII passes unchanged
// (the printable range; control code points have no byte here).
std::optional<std::uint8_t> Cp437FromCodePoint(char32_t code_point);

}  // namespace marvoc
