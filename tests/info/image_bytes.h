#pragma once
// Cartridge images for the --info tests: a header from its bytes, then a body of a given size
// whose bytes differ from offset to offset (so a digest over the wrong range shows).

#include <cstdint>
#include <initializer_list>
#include <string>

#include "info/header_facts.h"

namespace marvoc::info::testing {

// "NES" 26, then bytes 4 onwards as given, the rest zero.
inline HeaderBytes Header(std::initializer_list<int> from_byte_4) {
  HeaderBytes bytes{'N', 'E', 'S', 0x1A};
  std::size_t at = 4;
  for (const int value : from_byte_4) bytes[at++] = static_cast<std::uint8_t>(value);
  return bytes;
}

inline std::string Body(std::size_t size, unsigned seed = 1) {
  std::string body(size, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& c : body) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return body;
}

inline std::string Image(const HeaderBytes& header, std::size_t body_size, unsigned seed = 1) {
  return std::string(header.begin(), header.end()) + Body(body_size, seed);
}

}  // namespace marvoc::info::testing
