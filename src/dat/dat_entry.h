#pragma once
// What a ROM database says about one ROM, whatever format it came in: the game and ROM names,
// the status, the size and digests of the bytes it covers (which bytes: `key`), and what the
// cartridge's header should hold where the database says (a Logiqx `header` attribute, or the
// facts of an NES 2.0 database record).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cartridge/header_fields.h"

namespace marvoc::dat {

using Sha1Bytes = std::array<std::uint8_t, 20>;

enum class DatFormat { kLogiqx, kClrmamepro, kNes20Db };

// Which bytes of an image an entry's size and digests cover.
enum class KeyKind {
  kWholeFile,  // header included (a headered DAT)
  kData,       // everything after the 16-byte header, trainer included (a headerless DAT)
  kRom,        // everything after the header and the trainer (the NES 2.0 database's <rom>)
};

// The cartridge as an NES 2.0 header describes it, in the header's own values. Sizes are in
// bytes; RAM sizes are 0 (none) or 64 << n.
struct CartridgeFacts {
  int mapper = 0;     // 0-4095
  int submapper = 0;  // 0-15
  std::uint64_t prg_rom_size = 0;
  std::uint64_t chr_rom_size = 0;
  int misc_roms = 0;  // 0-3
  bool trainer = false;
  std::uint64_t prg_ram_size = 0;
  std::uint64_t prg_nvram_size = 0;
  std::uint64_t chr_ram_size = 0;
  std::uint64_t chr_nvram_size = 0;
  // Byte 6's bits 3 and 0 (four-screen and vertical); for mappers 30 and 218 they mean
  // something of the mapper's own.
  bool mirroring_bit3 = false;
  bool mirroring_bit0 = false;
  bool battery = false;
  int console_type = 0;           // 0-3 (byte 7's low bits)
  int extended_console_type = 0;  // with console type 3: byte 13's low half
  int timing = 0;                 // 0 NTSC, 1 PAL, 2 multiple, 3 Dendy
  int vs_ppu = 0;                 // with console type 1
  int vs_hardware = 0;
  int expansion_device = 0;  // 0-63
  friend bool operator==(const CartridgeFacts&, const CartridgeFacts&) = default;
};

struct DatEntry {
  std::uint32_t database = 0;  // its database's place in the DatSet
  std::string game;            // the game's (or machine's) name
  std::string rom_name;        // the ROM's name; the NES 2.0 database's collection path
  std::string status;          // "verified", "baddump", ... as the database says; may be empty
  KeyKind key = KeyKind::kWholeFile;
  std::uint64_t size = 0;
  std::optional<std::uint32_t> crc32;
  std::optional<Sha1Bytes> sha1;
  std::optional<HeaderBytes> header;    // a headered Logiqx entry's `header` attribute
  std::optional<CartridgeFacts> facts;  // an NES 2.0 database record
  // A clrmamepro headered `.nes` entry's headerless `.unh` partner of the same ROM name stem
  // (and back): its place in the database's entries.
  std::optional<std::uint32_t> partner;
};

struct Database {
  std::string path;  // as given to --dat
  DatFormat format = DatFormat::kLogiqx;
  std::string name;  // the DAT's own name (its header's <name>), or empty
  std::vector<DatEntry> entries;
};

std::string_view FormatName(DatFormat format);  // "logiqx", "clrmamepro", "nes20db"
std::string_view KeyName(KeyKind key);          // "file", "data", "rom"

}  // namespace marvoc::dat
