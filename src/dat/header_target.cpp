/*
 * Packs cartridge facts into a 16-byte header, unpacks an NES 2.0 header into facts, and lists
 * where a file's header disagrees with them. Both encoders start from the magic with the rest zero
 * and share the packing of byte 6; only the iNES 1.0 one can refuse. The comparison decodes the
 * header according to its form, then checks field by field, collecting differences as text in the
 * order of the checks. Encoder and decoder mirror each other bit for bit, so a change to one
 * layout has to be made in both.
 */
#include "dat/header_target.h"

#include <limits>

#include "cartridge/ines_layout.h"
#include "dat/field_values.h"
#include "runtime/hex_text.h"

namespace marvoc::dat {
namespace {

// The one nonzero RAM size EncodeInes accepts, for work, save and video RAM alike.
constexpr std::uint64_t kKilobytes8 = 8 * 1024;

// A ROM size in the header's two forms: a count of `unit`s up to 0xEFF (low byte, high half),
// or the exponent-multiplier form 2^E x (2 x MM + 1) behind a high half of 0xF.
void EncodeRomSize(std::uint64_t size, std::uint64_t unit, std::uint8_t& low,
                   std::uint8_t& high_nibble) {
  // The count stops at 0xEFF because 0xF00 would put 0xF in the high half, which marks the
  // exponent form. A size of 0 is a count of 0 and ends here.
  if (size % unit == 0 && size / unit <= 0xEFF) {
    low = static_cast<std::uint8_t>((size / unit) & 0xFF);
    high_nibble = static_cast<std::uint8_t>((size / unit) >> 8);
    return;
  }
  for (int exponent = 0; exponent < 64; ++exponent) {
    for (std::uint64_t mm = 0; mm < 4; ++mm) {
      const std::uint64_t multiplier = 2 * mm + 1;
      // Skips a pair whose shift would push bits out of 64: with exponent 63 only multiplier 1
      // fits. Without this a wrapped product could equal the size by accident.
      if (multiplier > (std::numeric_limits<std::uint64_t>::max() >> exponent)) continue;
      if ((multiplier << exponent) == size) {
        // The exponent takes the upper six bits and MM the lower two. 40960 bytes is no multiple
        // of 16 KB but equals 5 << 13, so exponent 13 and MM 2 give 0x36.
        low = static_cast<std::uint8_t>(exponent << 2 | static_cast<int>(mm));
        high_nibble = 0x0F;
        return;
      }
    }
  }
  // No exact form: the smallest count of units that holds it.
  const std::uint64_t units = std::min<std::uint64_t>((size + unit - 1) / unit, 0xEFF);
  // The cap at 0xEFF keeps the high half below the exponent marker. 90112 bytes in 16 KB units (11
  // x 8192, and 11 is no allowed multiplier) becomes 6 units, so it decodes as 98304.
  low = static_cast<std::uint8_t>(units & 0xFF);
  high_nibble = static_cast<std::uint8_t>(units >> 8);
}

// Undoes EncodeRomSize: 0x36 behind a high half of 0xF gives exponent 13, multiplier 5 and 40960
// bytes. A header can name a size beyond 64 bits, which comes back as the largest value instead of
// wrapping to a small, plausible one.
std::uint64_t DecodeRomSize(std::uint8_t low, std::uint8_t high_nibble, std::uint64_t unit) {
  if (high_nibble != 0x0F) return ((std::uint64_t{high_nibble} << 8) | low) * unit;
  const int exponent = low >> 2;
  const std::uint64_t multiplier = 2u * (low & 0x03u) + 1;
  if (multiplier > (std::numeric_limits<std::uint64_t>::max() >> exponent)) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return multiplier << exponent;
}

// The shift count of a RAM size (0 for none); sizes are 64 << n as the readers check.
std::uint8_t RamShift(std::uint64_t size) {
  // 8192 is 64 << 7 and gives 7. A size matching no shift also ends as 0, the code for none, so
  // sizes must be checked before they get here.
  for (std::uint8_t shift = 1; shift <= 15; ++shift) {
    if (size == std::uint64_t{64} << shift) return shift;
  }
  return 0;
}

// Shift 0 needs its own case, since 64 << 0 would turn "none" into 64 bytes.
std::uint64_t RamSize(int shift) { return shift == 0 ? 0 : std::uint64_t{64} << shift; }

// Holds only the mapper's low four bits; the next four go to byte 7. Mapper 69 (0x45) puts 5 in
// the upper half here and leaves 0x40 for byte 7.
std::uint8_t ByteSix(const CartridgeFacts& f) {
  return static_cast<std::uint8_t>(
      (f.mapper & 0x0F) << 4 | (f.mirroring_bit3 ? 0x08 : 0) | (f.trainer ? ines::kTrainerBit : 0) |
      (f.battery ? ines::kBatteryBit : 0) | (f.mirroring_bit0 ? 0x01 : 0));
}

// The encoders rely on the other twelve bytes being zero, as they do not write each of them in
// every case.
HeaderBytes WithMagic() {
  HeaderBytes bytes{};
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = ines::kMagic[i];
  return bytes;
}

std::string MirroringText(bool bit3, bool bit0) {
  if (!bit3) return bit0 ? "vertical" : "horizontal";
  return bit0 ? "four-screen, bit 0 set" : "four-screen";
}

// Collects mismatches in the order they are found. The Text overloads choose the wording by type,
// so a bool reads "yes" or "no" and a number its decimal digits.
class Differences {
 public:
  // Both values must have the same type T, and T must have a Text overload below.
  template <typename T>
  void Check(const char* field, const T& found, const T& expected) {
    if (found != expected) list_.push_back({field, Text(found), Text(expected)});
  }
  void Add(std::string field, std::string found, std::string expected) {
    list_.push_back({std::move(field), std::move(found), std::move(expected)});
  }
  // Moves the list out, so it is to be called once, after the last check.
  std::vector<FieldDifference> Take() { return std::move(list_); }

 private:
  static std::string Text(bool value) { return value ? "yes" : "no"; }
  static std::string Text(int value) { return std::to_string(value); }
  static std::string Text(std::uint64_t value) { return std::to_string(value); }
  std::vector<FieldDifference> list_;
};

// The facts byte 6 and bytes 4-5 hold in every form.
void CompareCommon(Differences& d, const HeaderBytes& b, const CartridgeFacts& found,
                   const CartridgeFacts& expected) {
  // Mirroring is read from the raw byte because CompareInes leaves the mirroring fields of its
  // facts unset. The two bits are reported as one difference, since neither means much without the
  // other.
  const bool bit3 = (b[6] & 0x08) != 0;
  const bool bit0 = (b[6] & 0x01) != 0;
  if (bit3 != expected.mirroring_bit3 || bit0 != expected.mirroring_bit0) {
    d.Add("mirroring", MirroringText(bit3, bit0),
          MirroringText(expected.mirroring_bit3, expected.mirroring_bit0));
  }
  d.Check("battery", found.battery, expected.battery);
  d.Check("trainer", found.trainer, expected.trainer);
}

void CompareNes2(Differences& d, const HeaderBytes& b, const CartridgeFacts& e) {
  const CartridgeFacts f = DecodeNes2(b);
  d.Check("mapper", f.mapper, e.mapper);
  d.Check("submapper", f.submapper, e.submapper);
  d.Check("prg_rom_size", f.prg_rom_size, e.prg_rom_size);
  d.Check("chr_rom_size", f.chr_rom_size, e.chr_rom_size);
  d.Check("prg_ram_size", f.prg_ram_size, e.prg_ram_size);
  d.Check("prg_nvram_size", f.prg_nvram_size, e.prg_nvram_size);
  d.Check("chr_ram_size", f.chr_ram_size, e.chr_ram_size);
  d.Check("chr_nvram_size", f.chr_nvram_size, e.chr_nvram_size);
  CompareCommon(d, b, f, e);
  d.Check("console_type", f.console_type, e.console_type);
  // Byte 13 changes meaning with the console type, so its fields are compared only when the file
  // or the database names a type that uses them. Otherwise stray bits there count as junk below.
  if (f.console_type == 3 || e.console_type == 3) {
    d.Check("extended_console_type", f.extended_console_type, e.extended_console_type);
  }
  if (f.console_type == 1 || e.console_type == 1) {
    d.Check("vs_ppu", f.vs_ppu, e.vs_ppu);
    d.Check("vs_hardware", f.vs_hardware, e.vs_hardware);
  }
  d.Check("timing", f.timing, e.timing);
  d.Check("misc_roms", f.misc_roms, e.misc_roms);
  d.Check("expansion_device", f.expansion_device, e.expansion_device);
  // Bits no field uses: byte 13 outside a Vs. or extended console, and the high bits of 12,
  // 13 (extended), 14 and 15.
  const int console = b[7] & 0x03;
  // Catches bits the field checks mask away: 0x05 in byte 12 passes as timing 1, yet its bit 2
  // makes this true. However many bytes are at fault, one entry shows bytes 12-15 together.
  const bool junk = (b[12] & 0xFC) != 0 || (console != 1 && console != 3 && b[13] != 0) ||
                    (console == 3 && (b[13] & 0xF0) != 0) || (b[14] & 0xFC) != 0 ||
                    (b[15] & 0xC0) != 0;
  if (junk) d.Add("junk", HexText({b.data() + 12, 4}, true), "unused bits zero");
}

void CompareInes(Differences& d, const HeaderBytes& b, const CartridgeFacts& e, bool archaic) {
  CartridgeFacts f;
  // With byte 6 at 0x12 and byte 7 at 0x40, an iNES header gives mapper 0x41 (65) but an archaic
  // one gives 1, as its byte 7 is not believed.
  f.mapper = archaic ? b[6] >> 4 : (b[6] >> 4) | (b[7] & 0xF0);
  f.prg_rom_size = b[4] * ines::kProgramBankSize;
  f.chr_rom_size = b[5] * ines::kVideoBankSize;
  f.battery = (b[6] & ines::kBatteryBit) != 0;
  f.trainer = (b[6] & ines::kTrainerBit) != 0;
  d.Check("mapper", f.mapper, e.mapper);
  d.Check("prg_rom_size", f.prg_rom_size, e.prg_rom_size);
  d.Check("chr_rom_size", f.chr_rom_size, e.chr_rom_size);
  CompareCommon(d, b, f, e);
  if (archaic) {
    // Added whatever the bytes hold: the archaic form itself is the finding, so its list is never
    // empty. Byte 7 is junk here, so the console type is not compared.
    d.Add("junk", HexText({b.data() + 7, 9}, true), "bytes 7-15 zero or a valid iNES/NES 2.0 form");
    return;
  }
  d.Check("console_type", b[7] & 0x03, e.console_type);
  bool junk = false;
  for (std::size_t i = 8; i < kHeaderSize; ++i) junk = junk || b[i] != 0;
  if (junk) d.Add("junk", HexText({b.data() + 8, 8}, true), "bytes 8-15 zero");
}

}  // namespace

// The masks keep an oversized value from spilling into its neighbour's bits. The mapper's twelve
// bits are spread over three bytes: mapper 0x123 puts 3 in byte 6, 2 in byte 7 and 1 in the lower
// half of byte 8, beside the submapper.
HeaderBytes EncodeNes2(const CartridgeFacts& f) {
  HeaderBytes b = WithMagic();
  std::uint8_t prg_high = 0;
  std::uint8_t chr_high = 0;
  // The high halves wait in locals because byte 9 holds both, CHR above PRG.
  EncodeRomSize(f.prg_rom_size, ines::kProgramBankSize, b[4], prg_high);
  EncodeRomSize(f.chr_rom_size, ines::kVideoBankSize, b[5], chr_high);
  b[6] = ByteSix(f);
  b[7] = static_cast<std::uint8_t>((f.mapper & 0xF0) | ines::kNes2FormatValue |
                                   (f.console_type & 0x03));
  b[8] = static_cast<std::uint8_t>((f.submapper & 0x0F) << 4 | ((f.mapper >> 8) & 0x0F));
  b[9] = static_cast<std::uint8_t>(chr_high << 4 | prg_high);
  // Save RAM takes the upper half and work RAM the lower; 8 KB of each gives 0x77.
  b[10] = static_cast<std::uint8_t>(RamShift(f.prg_nvram_size) << 4 | RamShift(f.prg_ram_size));
  b[11] = static_cast<std::uint8_t>(RamShift(f.chr_nvram_size) << 4 | RamShift(f.chr_ram_size));
  b[12] = static_cast<std::uint8_t>(f.timing & 0x03);
  if (f.console_type == 1) {
    b[13] = static_cast<std::uint8_t>((f.vs_hardware & 0x0F) << 4 | (f.vs_ppu & 0x0F));
  } else if (f.console_type == 3) {
    b[13] = static_cast<std::uint8_t>(f.extended_console_type & 0x0F);
  }
  b[14] = static_cast<std::uint8_t>(f.misc_roms & 0x03);
  b[15] = static_cast<std::uint8_t>(f.expansion_device & 0x3F);
  return b;
}

// Checks each limit in turn and stops at the first that fails, so a refusal names one reason even
// when several apply. Exactly one of bytes and refusal is filled in the result.
InesEncoding EncodeInes(const CartridgeFacts& f) {
  InesEncoding result;
  const auto refuse = [&result](std::string why) {
    result.refusal = std::move(why);
    return result;
  };
  if (f.mapper > 255) return refuse("mapper " + std::to_string(f.mapper) + " is over 255");
  if (f.submapper != 0) return refuse("submapper " + std::to_string(f.submapper));
  if (f.prg_rom_size % ines::kProgramBankSize != 0 ||
      f.prg_rom_size / ines::kProgramBankSize > 255) {
    return refuse("PRG ROM size " + std::to_string(f.prg_rom_size) +
                  " is not a whole number of 16 KB banks under 256");
  }
  if (f.chr_rom_size % ines::kVideoBankSize != 0 || f.chr_rom_size / ines::kVideoBankSize > 255) {
    return refuse("CHR ROM size " + std::to_string(f.chr_rom_size) +
                  " is not a whole number of 8 KB banks under 256");
  }
  if (f.timing != 0) return refuse("timing other than NTSC");
  if (f.misc_roms != 0) return refuse("miscellaneous ROMs");
  if (f.console_type == 3) return refuse("an extended console type");
  // None and 8 KB yield the same header, since bytes 8-15 stay zero and no RAM size is written.
  if ((f.prg_ram_size != 0 && f.prg_ram_size != kKilobytes8) ||
      (f.prg_nvram_size != 0 && f.prg_nvram_size != kKilobytes8)) {
    return refuse("work or save RAM other than none or 8 KB");
  }
  // Without CHR ROM the RAM must be exactly 8 KB; with CHR ROM there must be none.
  if (f.chr_rom_size == 0 ? f.chr_ram_size != kKilobytes8 : f.chr_ram_size != 0) {
    return refuse("CHR RAM of " + std::to_string(f.chr_ram_size) + " bytes");
  }
  if (f.chr_nvram_size != 0) return refuse("battery-backed CHR RAM");
  HeaderBytes b = WithMagic();
  b[4] = static_cast<std::uint8_t>(f.prg_rom_size / ines::kProgramBankSize);
  b[5] = static_cast<std::uint8_t>(f.chr_rom_size / ines::kVideoBankSize);
  b[6] = ByteSix(f);
  b[7] = static_cast<std::uint8_t>((f.mapper & 0xF0) | (f.console_type & 0x03));
  result.bytes = b;
  return result;
}

// Reverses EncodeNes2 mask by mask. The fields of byte 13 are filled only for console types 1 and
// 3 and otherwise keep their defaults.
CartridgeFacts DecodeNes2(const HeaderBytes& b) {
  CartridgeFacts f;
  f.mapper = (b[6] >> 4) | (b[7] & 0xF0) | ((b[8] & 0x0F) << 8);
  f.submapper = b[8] >> 4;
  f.prg_rom_size = DecodeRomSize(b[4], b[9] & 0x0F, ines::kProgramBankSize);
  f.chr_rom_size = DecodeRomSize(b[5], b[9] >> 4, ines::kVideoBankSize);
  f.misc_roms = b[14] & 0x03;
  f.trainer = (b[6] & ines::kTrainerBit) != 0;
  f.prg_ram_size = RamSize(b[10] & 0x0F);
  f.prg_nvram_size = RamSize(b[10] >> 4);
  f.chr_ram_size = RamSize(b[11] & 0x0F);
  f.chr_nvram_size = RamSize(b[11] >> 4);
  f.mirroring_bit3 = (b[6] & 0x08) != 0;
  f.mirroring_bit0 = (b[6] & 0x01) != 0;
  f.battery = (b[6] & ines::kBatteryBit) != 0;
  f.console_type = b[7] & 0x03;
  if (f.console_type == 1) {
    f.vs_ppu = b[13] & 0x0F;
    f.vs_hardware = b[13] >> 4;
  } else if (f.console_type == 3) {
    f.extended_console_type = b[13] & 0x0F;
  }
  f.timing = b[12] & 0x03;
  f.expansion_device = b[15] & 0x3F;
  return f;
}

// The iNES and archaic forms share one routine; a flag tells it how much of the header to believe.
std::vector<FieldDifference> CompareHeader(const HeaderBytes& bytes, HeaderForm form,
                                           const CartridgeFacts& facts) {
  Differences differences;
  if (form == HeaderForm::kNes2) {
    CompareNes2(differences, bytes, facts);
  } else {
    CompareInes(differences, bytes, facts, form == HeaderForm::kArchaic);
  }
  return differences.Take();
}

}  // namespace marvoc::dat
