#include "dat/parse_outcome.h"

#include <algorithm>

namespace marvoc::dat {

std::string DescribeError(const ParseError& error) {
  return "line " + std::to_string(error.line) + " (byte " + std::to_string(error.byte) +
         "): " + error.message;
}

std::uint64_t LineOf(std::string_view text, std::uint64_t offset) {
  const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(offset, text.size()));
  return 1 + static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + end, '\n'));
}

}  // namespace marvoc::dat
