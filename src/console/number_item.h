#pragma once
// The number item's text without allocating: the sign position (a blank or "-"), the decimal
// digits of the magnitude, and one trailing blank.

#include <cstddef>
#include <cstdint>
#include <string>

namespace marvoc {

// Room for "-2147483648 ".
inline constexpr std::size_t kNumberItemMaxLength = 12;

// Writes the item's text into `out` (at least kNumberItemMaxLength bytes); returns its length.
std::size_t FormatNumberItem(std::int32_t number, char* out);

// The same text as a string: " 5 ", " 0 ", "-12 ".
std::string NumberItemText(std::int32_t number);

}  // namespace marvoc
