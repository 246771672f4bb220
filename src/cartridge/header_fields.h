#pragma once
// The iNES header layout and what its bytes mean, decoded without reading or printing: from the
// 16 header bytes to the fields the report shows.

#include <array>
#include <cstddef>
#include <cstdint>

namespace marvoc {

inline constexpr std::size_t kHeaderSize = 16;
using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

// Where each field starts and how long its read is.
namespace header_field {
inline constexpr std::size_t kMagic = 0;  // 4 bytes: "NES" and a fourth byte never tested
inline constexpr std::size_t kMagicLength = 4;
inline constexpr std::size_t kProgramBanks = 4;  // 16 KB units
inline constexpr std::size_t kVideoBanks = 5;    // 8 KB units
inline constexpr std::size_t kFlags = 6;         // mirroring and battery low, mapper high
inline constexpr std::size_t kUnused = 7;        // 1 byte, then 8 more, read and ignored
inline constexpr std::size_t kPadding = 8;
inline constexpr std::size_t kPaddingLength = 8;
}  // namespace header_field

inline constexpr int kKilobytesPerProgramBank = 16;
inline constexpr int kKilobytesPerVideoBank = 8;

struct RomHeader {
  int program_banks = 0;  // 16 KB units
  int video_banks = 0;    // 8 KB units
  int mirroring = 0;      // 0 horizontal, 1 vertical, other values neither
  int battery = 0;        // 1 with battery-backed RAM
  int mapper = 0;         // 0-15
  friend bool operator==(const RomHeader&, const RomHeader&) = default;
};

// True when the header starts with the three letters "NES" (upper case; bytes past a short
// file's end are zero): the dialogue's check, which never tests the magic's fourth byte (26).
bool StartsWithNesLetters(const HeaderBytes& bytes);

// The fields the bytes give. Byte 6's low four bits: 0 horizontal, 1 vertical, 2 and 3 the same
// with battery RAM, 4-15 neither mirroring; its high four bits are the mapper.
RomHeader DecodeRomHeader(const HeaderBytes& bytes);

}  // namespace marvoc
