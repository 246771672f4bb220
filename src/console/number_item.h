#pragma once
// The number item's text without allocating: the sign position (a blank or "-"), the decimal
// digits of the magnitude, and one trailing blank.

#include <cstddef>
#include <cstdint>

namespace marvoc {

// Room for "-2147483648 ".
inline constexpr std::size_t kNumberItemMaxLength = 12;

// Writes the item's text into `out` (at least kNumberItemMaxLength bytes); returns its length.
std::size_t FormatNumberItem(std::int32_t number, char* out);

}  // namespace marvoc
