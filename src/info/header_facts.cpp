#include "info/header_facts.h"

#include <algorithm>

#include "cartridge/ines_layout.h"
#include "info/saturating_size.h"

namespace marvoc::info {
namespace {

// A NES 2.0 ROM size: the low byte from byte 4 or 5, the high half-byte from byte 9. A high
// half of 0xF means the low byte is EEEEEEMM: 2^E x (2 x MM + 1) bytes.
std::uint64_t Nes2RomSize(std::uint8_t low, std::uint8_t high_nibble, std::uint64_t unit,
                          bool& exponent_form) {
  exponent_form = high_nibble == 0x0F;
  if (!exponent_form) return ((std::uint64_t{high_nibble} << 8) | low) * unit;
  const int exponent = low >> 2;
  const std::uint64_t multiplier = 2u * (low & 0x03u) + 1;
  // A size past 64 bits fits no file: it saturates.
  if (multiplier > (kSaturatedSize >> exponent)) return kSaturatedSize;
  return multiplier << exponent;
}

// NES 2.0 RAM sizes: a shift count of 0 means none, otherwise 64 << count bytes.
std::uint64_t Nes2RamSize(int shift) { return shift == 0 ? 0 : std::uint64_t{64} << shift; }

std::uint64_t DeclaredSize(bool trainer, std::uint64_t prg, std::uint64_t chr) {
  std::uint64_t size = kHeaderSize + (trainer ? ines::kTrainerSize : 0);
  return SaturatingAdd(SaturatingAdd(size, prg), chr);
}

// What bytes 4-6 alone say, the part every format shares.
HeaderFacts ByteSixFacts(const HeaderBytes& b) {
  HeaderFacts facts;
  facts.bytes = b;
  facts.mapper = b[6] >> 4;
  facts.battery = (b[6] & ines::kBatteryBit) != 0;
  facts.trainer = (b[6] & ines::kTrainerBit) != 0;
  if ((b[6] & ines::kFourScreenBit) != 0) {
    facts.mirroring = Mirroring::kFourScreen;
  } else {
    facts.mirroring =
        (b[6] & ines::kVerticalMirroringBit) != 0 ? Mirroring::kVertical : Mirroring::kHorizontal;
  }
  facts.prg_rom_size = b[4] * ines::kProgramBankSize;
  facts.chr_rom_size = b[5] * ines::kVideoBankSize;
  facts.chr_ram_size = facts.chr_rom_size == 0 ? ines::kVideoBankSize : 0;
  facts.declared_size = DeclaredSize(facts.trainer, facts.prg_rom_size, facts.chr_rom_size);
  return facts;
}

int InesMapper(const HeaderBytes& b) { return (b[6] >> 4) | (b[7] & 0xF0); }

struct Nes2Sizes {
  std::uint64_t prg = 0;
  std::uint64_t chr = 0;
  bool prg_exponent = false;
  bool chr_exponent = false;
};

Nes2Sizes Nes2RomSizes(const HeaderBytes& b) {
  Nes2Sizes sizes;
  sizes.prg = Nes2RomSize(b[4], b[9] & 0x0F, ines::kProgramBankSize, sizes.prg_exponent);
  sizes.chr = Nes2RomSize(b[5], b[9] >> 4, ines::kVideoBankSize, sizes.chr_exponent);
  return sizes;
}

// True when the file holds all that a NES 2.0 reading of the header declares.
bool Nes2Fits(const HeaderBytes& b, std::uint64_t file_size) {
  const Nes2Sizes sizes = Nes2RomSizes(b);
  return DeclaredSize((b[6] & ines::kTrainerBit) != 0, sizes.prg, sizes.chr) <= file_size;
}

void AddNes2Facts(HeaderFacts& facts) {
  const HeaderBytes& b = facts.bytes;
  const Nes2Sizes sizes = Nes2RomSizes(b);
  facts.format = HeaderFormat::kNes2;
  facts.mapper = InesMapper(b) | ((b[8] & 0x0F) << 8);
  facts.submapper = b[8] >> 4;
  facts.prg_rom_size = sizes.prg;
  facts.chr_rom_size = sizes.chr;
  facts.prg_rom_exponent = sizes.prg_exponent;
  facts.chr_rom_exponent = sizes.chr_exponent;
  facts.declared_size = DeclaredSize(facts.trainer, sizes.prg, sizes.chr);
  facts.prg_ram_size = Nes2RamSize(b[10] & 0x0F);
  facts.prg_nvram_size = Nes2RamSize(b[10] >> 4);
  facts.chr_ram_size = Nes2RamSize(b[11] & 0x0F);
  facts.chr_nvram_size = Nes2RamSize(b[11] >> 4);
  facts.console_type = b[7] & 0x03;
  if (*facts.console_type == 1) {
    facts.vs_ppu = b[13] & 0x0F;
    facts.vs_hardware = b[13] >> 4;
  } else if (*facts.console_type == 3) {
    facts.extended_console_type = b[13] & 0x0F;
  }
  facts.timing = b[12] & 0x03;
  facts.misc_roms = b[14] & 0x03;
  facts.expansion_device = b[15] & 0x3F;
}

template <std::size_t N>
std::string_view NameOf(const std::string_view (&names)[N], int value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "reserved";
}

}  // namespace

bool HasFullInesMagic(const HeaderBytes& bytes) {
  return std::equal(std::begin(ines::kMagic), std::end(ines::kMagic), bytes.begin());
}

bool Nes2Plausible(const HeaderBytes& b, std::uint64_t file_size) {
  const int console_type = b[7] & 0x03;
  const int byte13_unused = console_type == 1 ? 0x00 : console_type == 3 ? 0xF0 : 0xFF;
  if ((b[12] & 0xFC) != 0 || (b[13] & byte13_unused) != 0 || (b[14] & 0xFC) != 0) return false;
  const auto ordinary = [](int nibble) { return nibble == 0 || nibble == 0x0F; };
  return (ordinary(b[9] & 0x0F) && ordinary(b[9] >> 4)) || Nes2Fits(b, file_size);
}

HeaderFacts DecodeHeader(const HeaderBytes& b, std::uint64_t file_size) {
  HeaderFacts facts = ByteSixFacts(b);
  const int format_bits = b[7] & ines::kFormatBits;
  const bool nes2_bits = format_bits == ines::kNes2FormatValue;
  if (nes2_bits && Nes2Plausible(b, file_size)) {
    AddNes2Facts(facts);
    if (facts.declared_size > file_size) facts.emulator_format = HeaderFormat::kArchaic;
    return facts;
  }
  if (format_bits == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0 && b[15] == 0) {
    facts.format = HeaderFormat::kInes;
    facts.mapper = InesMapper(b);
    facts.console_type = b[7] & 0x03;
    return facts;
  }
  facts.format = HeaderFormat::kArchaic;
  facts.naive_mapper = InesMapper(b);
  if (nes2_bits && Nes2Fits(b, file_size)) facts.emulator_format = HeaderFormat::kNes2;
  return facts;
}

std::string_view FormatName(HeaderFormat format) {
  switch (format) {
    case HeaderFormat::kNes2:
      return "nes2";
    case HeaderFormat::kInes:
      return "ines";
    case HeaderFormat::kArchaic:
      break;
  }
  return "archaic";
}

std::string_view MirroringName(Mirroring mirroring) {
  switch (mirroring) {
    case Mirroring::kHorizontal:
      return "horizontal";
    case Mirroring::kVertical:
      return "vertical";
    case Mirroring::kFourScreen:
      break;
  }
  return "four-screen";
}

std::string_view ConsoleTypeName(int console_type) {
  static constexpr std::string_view kNames[] = {"nes", "vs", "playchoice", "extended"};
  return NameOf(kNames, console_type);
}

std::string_view ExtendedConsoleTypeName(int extended_type) {
  static constexpr std::string_view kNames[] = {
      "NES/Famicom/Dendy",
      "Vs. System",
      "PlayChoice-10",
      "Famiclone with decimal mode",
      "NES/Famicom with EPSM module or plug-through cartridge",
      "V.R. Technology VT01 with red/cyan STN palette",
      "V.R. Technology VT02",
      "V.R. Technology VT03",
      "V.R. Technology VT09",
      "V.R. Technology VT32",
      "V.R. Technology VT369",
      "UMC UM6578",
      "Famicom Network System",
  };
  return NameOf(kNames, extended_type);
}

std::string_view TimingName(int timing) {
  static constexpr std::string_view kNames[] = {"ntsc", "pal", "multiple", "dendy"};
  return NameOf(kNames, timing);
}

std::string_view VsPpuName(int vs_ppu) {
  static constexpr std::string_view kNames[] = {
      "RP2C03B", "RP2C03G",   "RP2C04-0001", "RP2C04-0002", "RP2C04-0003", "RP2C04-0004", "RC2C03B",
      "RC2C03C", "RC2C05-01", "RC2C05-02",   "RC2C05-03",   "RC2C05-04",   "RC2C05-05",
  };
  return NameOf(kNames, vs_ppu);
}

std::string_view VsHardwareName(int vs_hardware) {
  static constexpr std::string_view kNames[] = {
      "Vs. Unisystem",
      "Vs. Unisystem (RBI Baseball protection)",
      "Vs. Unisystem (TKO Boxing protection)",
      "Vs. Unisystem (Super Xevious protection)",
      "Vs. Unisystem (Vs. Ice Climber Japan protection)",
      "Vs. Dual System",
      "Vs. Dual System (Raid on Bungeling Bay protection)",
  };
  return NameOf(kNames, vs_hardware);
}

}  // namespace marvoc::info
