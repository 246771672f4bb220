/*
 * Checks the conversion between cartridge facts and 16-byte headers in both directions, and the
 * comparison of a header with the facts wanted. Most cases start from one plain game that both
 * header forms can hold, then change what is under test. Literal bytes pin the layout, round trips
 * cover further fields, and comparisons are checked by the ordered names of the fields that
 * differ.
 */
#include "dat/header_target.h"

#include <gtest/gtest.h>

namespace marvoc::dat {
namespace {

// The sizes make 16 banks of 16 KiB and 16 banks of 8 KiB, so both counts fit in one byte.
CartridgeFacts Mmc3Game() {
  CartridgeFacts f;
  f.mapper = 4;
  f.prg_rom_size = 256 * 1024;
  f.chr_rom_size = 128 * 1024;
  f.prg_nvram_size = 8192;
  f.battery = true;
  f.expansion_device = 1;
  return f;
}

TEST(HeaderTarget, Nes2BytesAndBack) {
  // Byte 6 holds the mapper's low half, 4, above the battery bit, 2. The upper half of byte 10 is
  // a shift count for save RAM: 64 << 7 is 8192.
  const HeaderBytes expected = {'N',  'E',  'S',  0x1A, 16,   16,   0x42, 0x08,
                                0x00, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(EncodeNes2(Mmc3Game()), expected);
  EXPECT_EQ(DecodeNes2(expected), Mmc3Game());

  CartridgeFacts wide;  // every field away from its default
  wide.mapper = 0x123;
  wide.submapper = 5;
  wide.prg_rom_size = 3 * 1024 * 1024 + 16384;  // 193 banks: needs byte 9
  wide.chr_rom_size = 3 << 20;                  // not whole-bank-countable? it is: 384 banks
  wide.prg_ram_size = 2048;
  wide.chr_ram_size = 32768;
  wide.chr_nvram_size = 8192;
  wide.trainer = true;
  wide.mirroring_bit3 = true;
  wide.mirroring_bit0 = true;
  // Byte 13 serves the Vs. fields under console type 1 and the extended type under type 3, so one
  // set of facts cannot exercise both; the next one takes type 3.
  wide.console_type = 1;
  wide.vs_hardware = 5;
  wide.vs_ppu = 9;
  wide.timing = 3;
  wide.misc_roms = 2;
  wide.expansion_device = 0x2A;
  EXPECT_EQ(DecodeNes2(EncodeNes2(wide)), wide);

  CartridgeFacts odd;  // a size only the exponent form holds: 2^10 x 3
  odd.prg_rom_size = 3072;
  odd.console_type = 3;
  odd.extended_console_type = 12;
  const HeaderBytes bytes = EncodeNes2(odd);
  // The exponent 10 sits above two multiplier bits, where 1 stands for 1 x 2 + 1 = 3. The low half
  // of byte 9 set to 0xF marks this form for PRG ROM.
  EXPECT_EQ(bytes[4], (10 << 2) | 1);
  EXPECT_EQ(bytes[9] & 0x0F, 0x0F);
  EXPECT_EQ(bytes[13], 12);
  EXPECT_EQ(DecodeNes2(bytes), odd);
}

TEST(HeaderTarget, InesFormWhereTheFactsFit) {
  const InesEncoding fits = EncodeInes(Mmc3Game());
  ASSERT_TRUE(fits.bytes) << fits.refusal;
  // Bytes 10 and 15 are zero here: the save RAM size and the expansion device are dropped without
  // a refusal.
  const HeaderBytes expected = {'N', 'E', 'S', 0x1A, 16, 16, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(*fits.bytes, expected);

  struct Case {
    void (*change)(CartridgeFacts&);
    const char* refusal;
  };
  // Each change breaks a single limit: 256 CHR banks no longer fit a byte, and 8192 bytes of PRG
  // ROM are half a bank.
  const Case cases[] = {
      {[](CartridgeFacts& f) { f.mapper = 256; }, "mapper 256 is over 255"},
      {[](CartridgeFacts& f) { f.submapper = 1; }, "submapper 1"},
      {[](CartridgeFacts& f) { f.prg_rom_size = 8192; }, "PRG ROM size 8192"},
      {[](CartridgeFacts& f) { f.chr_rom_size = 256 * 8192; }, "CHR ROM size"},
      {[](CartridgeFacts& f) { f.timing = 1; }, "timing"},
      {[](CartridgeFacts& f) { f.misc_roms = 1; }, "miscellaneous"},
      {[](CartridgeFacts& f) { f.console_type = 3; }, "extended console"},
      {[](CartridgeFacts& f) { f.prg_ram_size = 2048; }, "work or save RAM"},
      {[](CartridgeFacts& f) { f.prg_nvram_size = 32768; }, "work or save RAM"},
      {[](CartridgeFacts& f) { f.chr_ram_size = 8192; }, "CHR RAM of 8192"},
      {[](CartridgeFacts& f) { f.chr_nvram_size = 8192; }, "battery-backed CHR RAM"},
  };
  for (const Case& c : cases) {
    // Fresh facts each time, so that an earlier change cannot cause a later refusal.
    CartridgeFacts facts = Mmc3Game();
    c.change(facts);
    const InesEncoding refused = EncodeInes(facts);
    EXPECT_FALSE(refused.bytes) << c.refusal;
    EXPECT_NE(refused.refusal.find(c.refusal), std::string::npos) << refused.refusal;
  }
  // The same 8192 bytes of CHR RAM refused above are accepted once there is no CHR ROM.
  CartridgeFacts chr_ram = Mmc3Game();
  chr_ram.chr_rom_size = 0;
  chr_ram.chr_ram_size = 8192;
  EXPECT_TRUE(EncodeInes(chr_ram).bytes);
}

std::vector<std::string> Fields(const std::vector<FieldDifference>& differences) {
  std::vector<std::string> fields;
  for (const FieldDifference& d : differences) fields.push_back(d.field);
  return fields;
}

TEST(HeaderTarget, CompareSaysEachFieldThatDisagrees) {
  const CartridgeFacts facts = Mmc3Game();
  EXPECT_TRUE(CompareHeader(EncodeNes2(facts), HeaderForm::kNes2, facts).empty());
  // The expansion device is absent from the iNES bytes, and the comparison does not count that as
  // a difference.
  EXPECT_TRUE(CompareHeader(*EncodeInes(facts).bytes, HeaderForm::kInes, facts).empty());

  HeaderBytes wrong = EncodeNes2(facts);
  wrong[6] = 0xC1;   // mapper 12 (with byte 7's zero high half), vertical, no battery
  // One byte gives two differences: the low half now says 8192 bytes of work RAM where none is
  // wanted, and the high half says no save RAM.
  wrong[10] = 0x07;  // work RAM instead of save RAM
  wrong[14] = 0x80;  // unused bits
  const auto differences = CompareHeader(wrong, HeaderForm::kNes2, facts);
  // The order matters too: RAM sizes come before mirroring, although their byte comes later in the
  // header.
  EXPECT_EQ(Fields(differences),
            (std::vector<std::string>{"mapper", "prg_ram_size", "prg_nvram_size", "mirroring",
                                      "battery", "junk"}));
  EXPECT_EQ(differences[0].found, "12");
  EXPECT_EQ(differences[0].expected, "4");
  EXPECT_EQ(differences[3].found, "vertical");
  EXPECT_EQ(differences[3].expected, "horizontal");

  CartridgeFacts taito = facts;  // mapper 206 wanted, an iNES header says 4
  taito.mapper = 206;
  const auto ines = CompareHeader(*EncodeInes(facts).bytes, HeaderForm::kInes, taito);
  ASSERT_EQ(Fields(ines), std::vector<std::string>{"mapper"});
  EXPECT_EQ(ines[0].found + " -> " + ines[0].expected, "4 -> 206");

  HeaderBytes diskdude = *EncodeInes(facts).bytes;
  const char text[] = "DiskDude!";
  // Nine characters fill bytes 7 to 15 exactly; the terminating zero is left out.
  for (int i = 0; i < 9; ++i) diskdude[7 + i] = static_cast<std::uint8_t>(text[i]);
  // In the archaic form the text in byte 7 does not reach the mapper, so only junk is reported;
  // read as iNES, the same bytes change the mapper as well.
  EXPECT_EQ(Fields(CompareHeader(diskdude, HeaderForm::kArchaic, facts)),
            std::vector<std::string>{"junk"});
  EXPECT_EQ(Fields(CompareHeader(diskdude, HeaderForm::kInes, facts)),
            (std::vector<std::string>{"mapper", "junk"}));  // 'D' = 0x44: mapper 0x4C
}

}  // namespace
}  // namespace marvoc::dat
