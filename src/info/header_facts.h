#pragma once
// What a 16-byte iNES header says, decoded for the --info report. The format decides how the
// bytes are read:
//   nes2     byte 7 AND 0x0C is 0x08 and the sizes the header declares fit the file;
//   ines     byte 7 AND 0x0C is 0x00 and bytes 12-15 are zero;
//   archaic  anything else: bytes 7-15 are taken for the garbage that old tools left there
//            ("DiskDude!"), so only bytes 4-6 count and the mapper is byte 6's upper half.
// A fact the format does not carry is empty (std::nullopt). DecodeHeader does not look at the
// magic; the caller refuses a file without it first.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cartridge/header_fields.h"

namespace marvoc::info {

enum class HeaderFormat { kNes2, kInes, kArchaic };
enum class Mirroring { kHorizontal, kVertical, kFourScreen };

using HeaderBytes = marvoc::HeaderBytes;  // the 16 bytes, as the dialogue's check reads them

struct HeaderFacts {
  HeaderBytes bytes{};
  HeaderFormat format = HeaderFormat::kArchaic;
  int mapper = 0;                   // 0-4095 (nes2), 0-255 (ines), 0-15 (archaic)
  std::optional<int> submapper;     // nes2: 0-15
  std::optional<int> naive_mapper;  // archaic: what an iNES reader takes from bytes 6 and 7
  std::uint64_t prg_rom_size = 0;   // bytes
  bool prg_rom_exponent = false;    // nes2's exponent-multiplier form
  std::uint64_t chr_rom_size = 0;
  bool chr_rom_exponent = false;
  std::uint64_t chr_ram_size = 0;  // nes2: byte 11; otherwise 8 KB when there is no video ROM
  std::optional<std::uint64_t> chr_nvram_size;  // nes2
  Mirroring mirroring = Mirroring::kHorizontal;
  bool battery = false;
  bool trainer = false;
  std::optional<int> console_type;              // ines, nes2: 0 NES, 1 Vs., 2 PlayChoice-10, 3
  std::optional<int> extended_console_type;     // nes2 with console type 3: byte 13's low half
  std::optional<std::uint64_t> prg_ram_size;    // nes2: work RAM
  std::optional<std::uint64_t> prg_nvram_size;  // nes2: save RAM
  std::optional<int> timing;                    // nes2: 0-3
  std::optional<int> vs_ppu;                    // nes2 Vs. System: 0-15
  std::optional<int> vs_hardware;               // nes2 Vs. System: 0-15
  std::optional<int> misc_roms;                 // nes2: 0-3
  std::optional<int> expansion_device;          // nes2: 0-63
  // The size the header accounts for: header, trainer, program and video ROM. Saturates
  // instead of wrapping (an exponent-form size can exceed any file).
  std::uint64_t declared_size = 0;
};

// True when the header starts with "NES" and byte 26.
bool HasInesMagic(const HeaderBytes& bytes);

HeaderFacts DecodeHeader(const HeaderBytes& bytes, std::uint64_t file_size);

// The names the report gives the enumerated facts.
std::string_view FormatName(HeaderFormat format);
std::string_view MirroringName(Mirroring mirroring);
std::string_view ConsoleTypeName(int console_type);
std::string_view ExtendedConsoleTypeName(int extended_type);
std::string_view TimingName(int timing);
std::string_view VsPpuName(int vs_ppu);
std::string_view VsHardwareName(int vs_hardware);

}  // namespace marvoc::info
