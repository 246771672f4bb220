#pragma once
// What a 16-byte iNES header says, decoded for the --info report. The format decides how the
// bytes are read:
//   nes2     byte 7 AND 0x0C is 0x08 and bytes 8-15 read as NES 2.0 (Nes2Plausible), whatever
//            the file's size: a NES 2.0 image cut short is still one, only short;
//   ines     byte 7 AND 0x0C is 0x00 and bytes 12-15 are zero;
//   archaic  anything else: bytes 7-15 are taken for the garbage that old tools left there
//            ("DiskDude!"), so only bytes 4-6 count and the mapper is byte 6's upper half.
// A size-checking reader (most emulators) calls a header NES 2.0 only when the sizes it
// declares fit the file, and archaic otherwise; where it would disagree, emulator_format says
// what it takes the header for. A fact the format does not carry is empty (std::nullopt).
// DecodeHeader does not look at the magic; the caller refuses a file without it first.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cartridge/header_fields.h"

namespace marvoc::info {

enum class HeaderFormat { kNes2, kInes, kArchaic };
enum class Mirroring { kHorizontal, kVertical, kFourScreen };

struct HeaderFacts {
  HeaderBytes bytes{};
  HeaderFormat format = HeaderFormat::kArchaic;
  std::optional<HeaderFormat> emulator_format;  // set only where a size-checking reader differs
  int mapper = 0;                               // 0-4095 (nes2), 0-255 (ines), 0-15 (archaic)
  std::optional<int> submapper;                 // nes2: 0-15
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

// True when the header starts with all four bytes of the iNES magic, "NES" and 26. (The
// dialogue's own check, StartsWithNesLetters, looks at the three letters only.)
bool HasFullInesMagic(const HeaderBytes& bytes);

// True when bytes 8-15 read as NES 2.0 rather than as text or garbage: the bits NES 2.0 leaves
// unused in bytes 12-14 are clear (byte 13 is all unused on a plain NES or PlayChoice-10), and
// a size high nibble in byte 9 other than 0 and 0xF (exponent form), which declares 4 MB of
// program or 2 MB of video ROM at least, is taken only when the file holds what it declares.
// Text in bytes 7-15 sets those bits from its third letter on (a printable byte is 0x20 or
// more), so "Hi there!" and "Kaiser" fail while a NES 2.0 header cut short passes.
bool Nes2Plausible(const HeaderBytes& bytes, std::uint64_t file_size);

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
