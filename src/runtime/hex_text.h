#pragma once
// Bytes written as hex digits, the one way every report writes them: two digits a byte, lower
// case unless asked (the NES 2.0 database writes its sums in upper case), a blank between bytes
// if asked.

#include <cstdint>
#include <span>
#include <string>

namespace marvoc {

std::string HexText(std::span<const std::uint8_t> bytes, bool spaced = false, bool upper = false);

}  // namespace marvoc
