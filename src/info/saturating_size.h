#pragma once
// Sizes and offsets in an image that a header may declare past any file: they stop at the
// largest value instead of wrapping, so such an end lies past every file's end.

#include <cstdint>
#include <limits>

namespace marvoc::info {

inline constexpr std::uint64_t kSaturatedSize = std::numeric_limits<std::uint64_t>::max();

inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > kSaturatedSize - b ? kSaturatedSize : a + b;
}

}  // namespace marvoc::info
