#pragma once
// Where the parts of an iNES cartridge image lie: the 16-byte header with its magic, the
// optional 512-byte trainer after it, then the program ROM and the video ROM, counted in banks
// of 16 KB and 8 KB by the header's bytes 4 and 5. Facts of the file format only, beside the
// header's size and bytes in header_fields.h: what the --info report reads beyond the fields
// the dialogue reports.

#include <cstddef>
#include <cstdint>

#include "cartridge/header_fields.h"

namespace marvoc::ines {

inline constexpr std::uint8_t kMagic[4] = {'N', 'E', 'S', 0x1A};
inline constexpr std::size_t kTrainerSize = 512;
inline constexpr std::uint64_t kProgramBankSize = kKilobytesPerProgramBank * 1024;  // 16,384
inline constexpr std::uint64_t kVideoBankSize = kKilobytesPerVideoBank * 1024;      // 8,192

// Header byte 6.
inline constexpr std::uint8_t kVerticalMirroringBit = 0x01;
inline constexpr std::uint8_t kBatteryBit = 0x02;
inline constexpr std::uint8_t kTrainerBit = 0x04;
inline constexpr std::uint8_t kFourScreenBit = 0x08;

// Header byte 7: bits 2-3 tell NES 2.0 (binary 10) from iNES (00).
inline constexpr std::uint8_t kFormatBits = 0x0C;
inline constexpr std::uint8_t kNes2FormatValue = 0x08;

}  // namespace marvoc::ines
