#pragma once
// The sum of a run of bytes, eight at a time: the 16-bit byte sums that ROM databases give
// cost a small part of a digest's time this way.

#include <cstdint>
#include <cstring>
#include <span>

namespace marvoc::info {

inline std::uint64_t ByteSum(std::span<const std::uint8_t> bytes) {
  constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  // Each 16-bit lane gains at most 2 x 255 a word: 128 words cannot overflow it.
  constexpr std::size_t kWordsPerFlush = 128;
  const auto fold = [](std::uint64_t lanes) {
    lanes = (lanes & 0x0000FFFF0000FFFFull) + ((lanes >> 16) & 0x0000FFFF0000FFFFull);
    return (lanes & 0xFFFFFFFFull) + (lanes >> 32);
  };
  std::uint64_t total = 0;
  std::size_t at = 0;
  while (bytes.size() - at >= 8) {
    std::uint64_t lanes = 0;
    for (std::size_t word = 0; word < kWordsPerFlush && bytes.size() - at >= 8; ++word, at += 8) {
      std::uint64_t value;
      std::memcpy(&value, bytes.data() + at, sizeof value);
      lanes += (value & kEvenBytes) + ((value >> 8) & kEvenBytes);
    }
    total += fold(lanes);
  }
  for (; at < bytes.size(); ++at) total += bytes[at];
  return total;
}

}  // namespace marvoc::info
