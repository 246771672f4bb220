/*
 * Checks how the 16 header bytes of a cartridge image are decoded into format, mapper, sizes and
 * flags. Header builds the bytes from byte 4 onwards, and DecodeHeader takes them with the file's
 * size, because a NES 2.0 header is accepted only if the sizes it declares fit the file. The table
 * covers the choice between the three formats, and the later tests cover single fields. Fields
 * that a format does not define are expected to be empty rather than zero.
 */
#include "info/header_facts.h"

#include <gtest/gtest.h>

#include "info/image_bytes.h"

namespace marvoc::info {
namespace {

using testing::Header;

constexpr std::uint64_t kKb = 1024;

// One header with the size of its file, 16 header bytes included, and the reading expected from
// the two together.
struct FormatCase {
  const char* name;
  HeaderBytes header;
  std::uint64_t file_size;
  HeaderFormat format;
  int mapper;
  std::uint64_t prg_size;
  std::uint64_t chr_size;
};

// The format rule at its edges, with the mapper and sizes each reading gives.
const FormatCase kFormatCases[] = {
    {"ines plain", Header({2, 1, 0x10, 0x00}), 16 + 40 * kKb, HeaderFormat::kInes, 1, 32 * kKb,
     8 * kKb},
    {"ines high mapper bits", Header({1, 0, 0x40, 0x30}), 16 + 16 * kKb, HeaderFormat::kInes, 0x34,
     16 * kKb, 0},
    {"ines ignores bytes 8-11", Header({1, 0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}), 10,
     HeaderFormat::kInes, 0, 16 * kKb, 0},
    {"garbage in byte 12 is archaic", Header({1, 1, 0x20, 0x00, 0, 0, 0, 0, 1}), 16,
     HeaderFormat::kArchaic, 2, 16 * kKb, 8 * kKb},
    {"DiskDude! is archaic, mapper from byte 6 alone",
     Header({8, 0, 0x41, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'}), 16 + 128 * kKb,
     HeaderFormat::kArchaic, 4, 128 * kKb, 0},
    {"byte 7 bits 0x0C set is archaic", Header({1, 0, 0x10, 0x0C}), 16 + 16 * kKb,
     HeaderFormat::kArchaic, 1, 16 * kKb, 0},
    {"nes2 that fits", Header({2, 1, 0x40, 0x18, 0x21}), 16 + 40 * kKb, HeaderFormat::kNes2, 0x114,
     32 * kKb, 8 * kKb},
    {"nes2 one byte short is archaic", Header({2, 1, 0x40, 0x18, 0x21}), 16 + 40 * kKb - 1,
     HeaderFormat::kArchaic, 4, 32 * kKb, 8 * kKb},
    {"nes2 size high bits", Header({0x00, 0x00, 0x00, 0x08, 0, 0x01}), 16 + 4096 * kKb,
     HeaderFormat::kNes2, 0, 4096 * kKb, 0},
    // Exponent form: 2^E x (2 MM + 1); 0x35 is E=13, MM=1: 24 KB.
    {"nes2 exponent form", Header({0x35, 0x00, 0x00, 0x08, 0, 0x0F}), 16 + 24 * kKb,
     HeaderFormat::kNes2, 0, 24 * kKb, 0},
    {"nes2 exponent too big for any file", Header({0xFF, 0x00, 0x00, 0x08, 0, 0x0F}),
     ~std::uint64_t{0} >> 1, HeaderFormat::kArchaic, 0, 255 * 16 * kKb, 0},
    {"nes2 trainer counts in the fit", Header({1, 0, 0x04, 0x08}), 16 + 16 * kKb,
     HeaderFormat::kArchaic, 0, 16 * kKb, 0},
};

// The mapper's low four bits are the high half of byte 6, the next four the high half of byte 7:
// 0x40 and 0x30 give 0x34. NES 2.0 adds the low half of byte 8, so 0x40, 0x18, 0x21 give 0x114.
// With the file one byte short, the same header is archaic and only byte 6 counts, giving 4.
TEST(HeaderFacts, FormatRuleMapperAndSizes) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    const HeaderFacts facts = DecodeHeader(c.header, c.file_size);
    EXPECT_EQ(facts.format, c.format);
    EXPECT_EQ(facts.mapper, c.mapper);
    EXPECT_EQ(facts.prg_rom_size, c.prg_size);
    EXPECT_EQ(facts.chr_rom_size, c.chr_size);
    // The submapper exists only in NES 2.0, and the naive mapper only where byte 7 was distrusted.
    EXPECT_EQ(facts.submapper.has_value(), c.format == HeaderFormat::kNes2);
    EXPECT_EQ(facts.naive_mapper.has_value(), c.format == HeaderFormat::kArchaic);
  }
}

TEST(HeaderFacts, ArchaicShowsWhatANaiveReaderWouldTake) {
  // The file is just 16 bytes long, yet declared_size comes to 16 + 8 x 16 KB: it follows from the
  // header, not from what the file holds. The naive mapper puts the high half of 'D' above the 4
  // from byte 6.
  const HeaderFacts facts =
      DecodeHeader(Header({8, 0, 0x41, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'}), 16);
  EXPECT_EQ(facts.mapper, 4);
  EXPECT_EQ(facts.naive_mapper, 0x44);  // 'D' is 0x44: "mapper 68"
  EXPECT_FALSE(facts.console_type.has_value());
  EXPECT_EQ(facts.declared_size, 16 + 128 * kKb);
}

TEST(HeaderFacts, ByteSixFlags) {
  struct Case {
    int byte6;
    Mirroring mirroring;
    bool battery;
    bool trainer;
  };
  // Bit 3 (four screens) wins over bit 0 (vertical), as 0x09 and 0x0F show. The trainer bit adds
  // 512 bytes to the declared size.
  for (const Case& c : {Case{0x00, Mirroring::kHorizontal, false, false},
                        Case{0x01, Mirroring::kVertical, false, false},
                        Case{0x02, Mirroring::kHorizontal, true, false},
                        Case{0x04, Mirroring::kHorizontal, false, true},
                        Case{0x09, Mirroring::kFourScreen, false, false},
                        Case{0x0F, Mirroring::kFourScreen, true, true}}) {
    SCOPED_TRACE(c.byte6);
    const HeaderFacts facts = DecodeHeader(Header({1, 1, c.byte6}), 1 << 20);
    EXPECT_EQ(facts.mirroring, c.mirroring);
    EXPECT_EQ(facts.battery, c.battery);
    EXPECT_EQ(facts.trainer, c.trainer);
    EXPECT_EQ(facts.declared_size, 16 + 24 * kKb + (c.trainer ? 512 : 0));
  }
}

TEST(HeaderFacts, Nes2Fields) {
  // Mapper 0x5A4 sub 3, PRG-RAM 64<<7, PRG-NVRAM 64<<5, CHR-RAM 64<<9, CHR-NVRAM none, PAL,
  // Vs. System with PPU 4 and hardware 5, 2 miscellaneous ROMs, expansion device 0x2A.
  const HeaderBytes header =
      Header({2, 0, 0x42, 0xA9, 0x35, 0x00, 0x57, 0x09, 0x01, 0x54, 0x02, 0x2A});
  // Mapper 0x5A4 takes its digits from the low half of byte 8 and the high halves of bytes 7 and
  // 6. Byte 10, 0x57, gives shift 7 for PRG-RAM and 5 for PRG-NVRAM; a shift of 0 means no memory,
  // not 64 bytes. The 100 bytes beyond the declared size do not spoil the fit.
  const HeaderFacts facts = DecodeHeader(header, 16 + 32 * kKb + 100);
  // The fields below exist only in this format, so there is no point in going on without it.
  ASSERT_EQ(facts.format, HeaderFormat::kNes2);
  EXPECT_EQ(facts.mapper, 0x5A4);
  EXPECT_EQ(facts.submapper, 3);
  EXPECT_EQ(facts.prg_ram_size, 64u << 7);
  EXPECT_EQ(facts.prg_nvram_size, 64u << 5);
  EXPECT_EQ(facts.chr_ram_size, 64u << 9);
  EXPECT_EQ(facts.chr_nvram_size, 0u);
  EXPECT_EQ(facts.console_type, 1);
  EXPECT_EQ(facts.vs_ppu, 4);
  EXPECT_EQ(facts.vs_hardware, 5);
  EXPECT_FALSE(facts.extended_console_type.has_value());
  EXPECT_EQ(facts.timing, 1);
  EXPECT_EQ(facts.misc_roms, 2);
  EXPECT_EQ(facts.expansion_device, 0x2A);
  EXPECT_EQ(facts.battery, true);

  // Byte 13 depends on the console type in the low two bits of byte 7: for type 1 it holds the Vs.
  // PPU and hardware, for type 3 the extended console type.
  const HeaderFacts extended = DecodeHeader(Header({1, 0, 0, 0x0B, 0, 0, 0, 0, 0, 0x0C}), 1 << 20);
  EXPECT_EQ(extended.console_type, 3);
  EXPECT_EQ(extended.extended_console_type, 12);
  EXPECT_EQ(ExtendedConsoleTypeName(12), "Famicom Network System");
  EXPECT_FALSE(extended.vs_ppu.has_value());
}

TEST(HeaderFacts, VideoRamWithoutVideoRom) {
  // With no CHR-ROM units declared, 8 KB of CHR-RAM is assumed.
  EXPECT_EQ(DecodeHeader(Header({1, 0}), 1 << 20).chr_ram_size, 8 * kKb);
  EXPECT_EQ(DecodeHeader(Header({1, 1}), 1 << 20).chr_ram_size, 0u);
}

TEST(HeaderFacts, MagicNeedsByte26) {
  EXPECT_TRUE(HasInesMagic(Header({})));
  HeaderBytes without = Header({});
  // Byte 3 is the 26 after "NES"; the three letters alone are not enough.
  without[3] = 0;
  EXPECT_FALSE(HasInesMagic(without));
}

}  // namespace
}  // namespace marvoc::info
