/*
 * Feeds DAT texts to the Logiqx, clrmamepro and nes20db parsers and checks the entries that come
 * back, then does the same through the entry point that picks a parser from the text. Each parse
 * yields an outcome holding either a database or an error with a line and a message. The checks
 * assert ok() and the entry count before they index, because those assertions end a test at once
 * and so guard the accesses after them. What varies most between formats is an entry's key, which
 * says which bytes its size and checksums cover. No state passes from one test to another; only
 * the loading test touches the disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "dat/clrmamepro_reader.h"
#include "dat/dat_texts.h"
#include "dat/database_reader.h"
#include "dat/field_values.h"
#include "dat/logiqx_reader.h"
#include "dat/nes20db_reader.h"

namespace marvoc::dat {
namespace {

using namespace testing;

TEST(LogiqxReader, HeaderlessDatKeysOnTheDataAndTakesMachines) {
  const ParseOutcome outcome = ParseLogiqx(kLogiqxHeaderless);
  ASSERT_TRUE(outcome.ok()) << DescribeError(*outcome.error);
  EXPECT_EQ(outcome.database.name, "Nintendo - Nintendo Entertainment System");
  ASSERT_EQ(outcome.database.entries.size(), 2u);  // the nodump ROM has nothing to match
  const DatEntry& alpha = outcome.database.entries[0];
  EXPECT_EQ(alpha.game, "Alpha (USA)");
  EXPECT_EQ(alpha.rom_name, "Alpha (USA).nes");
  EXPECT_EQ(alpha.status, "verified");
  EXPECT_EQ(alpha.key, KeyKind::kData);
  // 40960 is 32768 + 8192, with no 16 bytes for an iNES header, as a data key requires.
  EXPECT_EQ(alpha.size, 40960u);
  EXPECT_EQ(alpha.crc32, 0x1A2B3C4Du);
  EXPECT_EQ(alpha.sha1, ParseSha1(kSha1A));
  EXPECT_FALSE(alpha.header);
  const DatEntry& beta = outcome.database.entries[1];
  EXPECT_EQ(beta.game, "Beta & Co (Japan)");
  EXPECT_EQ(beta.crc32, 0xDEADBEEFu);
  EXPECT_FALSE(beta.sha1);
}

TEST(LogiqxReader, HeaderAttributeInEitherCaseAndSpacingMakesAWholeFileKey) {
  const ParseOutcome outcome = ParseLogiqx(kLogiqxHeadered);
  ASSERT_TRUE(outcome.ok()) << DescribeError(*outcome.error);
  ASSERT_EQ(outcome.database.entries.size(), 2u);
  // In the iNES layout the bytes after "NES" and 0x1A count 16 KiB program units and 8 KiB
  // character units, so 2 and 1 here describe 2 * 16384 + 8192 = 40960 bytes of data behind the
  // header.
  const HeaderBytes alpha = {0x4E, 0x45, 0x53, 0x1A, 2, 1, 1, 8, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(outcome.database.entries[0].header, alpha);
  EXPECT_EQ(outcome.database.entries[0].key, KeyKind::kWholeFile);
  const HeaderBytes gamma = {0x4E, 0x45, 0x53, 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(outcome.database.entries[1].header, gamma);
}

// The name must stay as the literal references; if the reader expanded the entity the document
// declares, the game would be named by twenty x's.
TEST(LogiqxReader, ExpandsNoDtdEntity) {
  const ParseOutcome outcome = ParseLogiqx(
      "<!DOCTYPE datafile [<!ENTITY big \"xxxxxxxxxx\">]>"
      "<datafile><game name=\"&big;&big;\"><rom name=\"a\" size=\"1\" crc=\"00000000\"/></game>"
      "</datafile>");
  ASSERT_TRUE(outcome.ok()) << DescribeError(*outcome.error);
  ASSERT_EQ(outcome.database.entries.size(), 1u);
  EXPECT_EQ(outcome.database.entries[0].game, "&big;&big;");
}

TEST(ClrmameproReader, GamesRomsFlagsAndPartners) {
  const ParseOutcome outcome = ParseClrmamepro(kClrmamepro);
  ASSERT_TRUE(outcome.ok()) << DescribeError(*outcome.error);
  EXPECT_EQ(outcome.database.name, "Nintendo - Nintendo Entertainment System");
  const auto& entries = outcome.database.entries;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].game, "Delta (USA) (Rev 1)");
  EXPECT_EQ(entries[0].rom_name, "Delta (USA) (Rev 1).nes");
  EXPECT_EQ(entries[0].key, KeyKind::kWholeFile);
  // 24592 is 24576 + 16: a whole-file size counts the header.
  EXPECT_EQ(entries[0].size, 24592u);
  EXPECT_EQ(entries[0].crc32, 0xAAAA0001u);
  EXPECT_EQ(entries[1].key, KeyKind::kData);
  EXPECT_EQ(entries[1].status, "verified");
  EXPECT_EQ(entries[1].sha1, ParseSha1(kSha1B));
  // A partner is the index of the other entry in the same list, and the link runs both ways. Index
  // 0 is a real partner, so having none, as entry 2 does, must be a state apart from zero.
  // Reordering or removing entries would break these links.
  EXPECT_EQ(entries[0].partner, 1u);
  EXPECT_EQ(entries[1].partner, 0u);
  EXPECT_EQ(entries[2].status, "baddump");
  EXPECT_FALSE(entries[2].partner);
}

// The rom here has no flag of its own, so its key can only come from the header field in the
// opening block. The values are also unquoted, and the crc is bare hex digits.
TEST(ClrmameproReader, HeaderSkipperMakesEveryRomADataKey) {
  const ParseOutcome outcome = ParseClrmamepro(
      "clrmamepro ( name x header \"No-Intro_NES.xml\" )\n"
      "game ( name g rom ( name g.nes size 16 crc 01020304 ) )\n");
  ASSERT_TRUE(outcome.ok()) << DescribeError(*outcome.error);
  ASSERT_EQ(outcome.database.entries.size(), 1u);
  EXPECT_EQ(outcome.database.entries[0].key, KeyKind::kData);
}

TEST(Nes20DbReader, EveryElementBecomesAFact) {
  const ParseOutcome outcome = ParseNes20Db(kNes20Db);
  ASSERT_TRUE(outcome.ok()) << DescribeError(*outcome.error);
  const auto& entries = outcome.database.entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].rom_name, "Licensed North America\\Startropics.nes");
  EXPECT_EQ(entries[0].game, "Startropics");
  EXPECT_EQ(entries[0].key, KeyKind::kRom);
  // 393216 is the 262144 bytes of program ROM plus the 131072 of character ROM set below; no
  // header is counted.
  EXPECT_EQ(entries[0].size, 393216u);
  EXPECT_EQ(entries[0].crc32, 0xCAFEF00Du);
  ASSERT_TRUE(entries[0].facts);
  // Comparing the whole struct also checks the fields left unset here: a fact the reader fills in
  // without an element for it makes this fail.
  CartridgeFacts startropics;
  startropics.mapper = 4;
  startropics.prg_rom_size = 262144;
  startropics.chr_rom_size = 131072;
  startropics.prg_nvram_size = 8192;
  startropics.battery = true;
  startropics.expansion_device = 1;
  EXPECT_EQ(*entries[0].facts, startropics);

  ASSERT_TRUE(entries[1].facts);
  const CartridgeFacts& f = *entries[1].facts;
  EXPECT_EQ(entries[1].game, "Trainer Game");
  EXPECT_TRUE(f.trainer);
  EXPECT_EQ(f.misc_roms, 1);
  // RAM sizes are held in bytes, each a power-of-two multiple of 64: 2048 is 64 << 5, 32768 is 64
  // << 9 and 8192 is 64 << 7.
  EXPECT_EQ(f.prg_ram_size, 2048u);
  EXPECT_EQ(f.chr_ram_size, 32768u);
  EXPECT_EQ(f.chr_nvram_size, 8192u);
  EXPECT_EQ(f.mapper, 30);
  EXPECT_EQ(f.submapper, 1);
  EXPECT_TRUE(f.mirroring_bit3);  // mapper 30's "1": byte 6 bits 3 and 0 are 1 and 0
  EXPECT_FALSE(f.mirroring_bit0);
  // The console type has only two bits in a NES 2.0 header, so 12 cannot fit there and is kept in
  // the extended field.
  EXPECT_EQ(f.console_type, 3);  // type 12 is an extended console type
  EXPECT_EQ(f.extended_console_type, 12);
  EXPECT_EQ(f.timing, 2);
  // A NES 2.0 header uses one byte for either the Vs. values or the extended console type. The
  // facts keep both, so the reader records what the elements say without choosing between them.
  EXPECT_EQ(f.vs_hardware, 3);
  EXPECT_EQ(f.vs_ppu, 4);
  EXPECT_EQ(f.expansion_device, 63);
}

TEST(Nes20DbReader, MirroringLettersPerMapper) {
  struct Case {
    int mapper;
    const char* letter;
    bool bit3, bit0;
  };
  // The letter alone does not decide the bits: "4" sets only bit 3 on mapper 0 but both bits on
  // mapper 30, and "1" sets only bit 3 on mapper 30 but both on mapper 218.
  const Case cases[] = {{0, "H", false, false}, {0, "V", false, true},  {0, "4", true, false},
                        {30, "1", true, false}, {30, "4", true, true},  {218, "0", true, false},
                        {218, "1", true, true}, {218, "V", false, true}};
  for (const Case& c : cases) {
    const std::string text = "<nes20db><game><rom size=\"16\" crc32=\"00000000\"/><pcb mapper=\"" +
                             std::to_string(c.mapper) + "\" mirroring=\"" + c.letter +
                             "\"/></game></nes20db>";
    const ParseOutcome outcome = ParseNes20Db(text);
    ASSERT_TRUE(outcome.ok()) << c.mapper << c.letter;
    EXPECT_EQ(outcome.database.entries[0].facts->mirroring_bit3, c.bit3) << c.mapper << c.letter;
    EXPECT_EQ(outcome.database.entries[0].facts->mirroring_bit0, c.bit0) << c.mapper << c.letter;
  }
}

TEST(DatabaseReader, ToldApartByContent) {
  EXPECT_EQ(ParseDatabase(kLogiqxHeaderless).database.format, DatFormat::kLogiqx);
  EXPECT_EQ(ParseDatabase(kClrmamepro).database.format, DatFormat::kClrmamepro);
  // Detection has to look past a byte order mark, an XML declaration and a comment to reach the
  // root element. The 39 is tied to how the fixture begins, so an edit to its opening characters
  // must change this number too.
  EXPECT_EQ(ParseDatabase("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a -->\n" + kNes20Db.substr(39))
                .database.format,
            DatFormat::kNes20Db);
}

// Every broken database is refused whole, with the line where parsing stopped.
TEST(DatabaseReader, BrokenDatabasesNameTheLine) {
  struct Case {
    std::string text;
    std::uint64_t line;
    std::string message;
  };
  const std::string rom_open = "<datafile>\n<game name=\"g\">\n";
  const Case cases[] = {
      {rom_open + "<rom name=\"r\" size=\"1\" crc=\"XYZ\"/>\n</game></datafile>", 3,
       "bad crc 'XYZ'"},
      {rom_open + "<rom name=\"r\" size=\"1\" sha1=\"0123\"/>\n</game></datafile>", 3, "bad sha1"},
      {rom_open +
           "<rom name=\"r\" size=\"99999999999999999999\" crc=\"00000000\"/></game></datafile>",
       3, "bad size"},
      {rom_open + "<rom name=\"r\" size=\"-1\" crc=\"00000000\"/></game></datafile>", 3,
       "bad size"},
      {rom_open + "<rom name=\"r\" crc=\"00000000\"/></game></datafile>", 3, "rom without size"},
      {rom_open +
           "<rom name=\"r\" size=\"32\" crc=\"00000000\" header=\"4E 45 53\"/></game></datafile>",
       3, "bad header"},
      {rom_open + "<rom name=\"r\" size=\"1\" crc=\"00000000\">\n</game></datafile>", 4, "XML:"},
      {"<datafile>\n<game name=\"g>\n", 2, "XML:"},
      {"<html>\n</html>", 1, "not a Logiqx DAT"},
      {"clrmamepro (\n name \"x\n)", 2, "unterminated string"},
      {"clrmamepro ( name x )\ngame ( name g\n rom ( name r size 1 crc 0000000G ) )", 3,
       "bad crc '0000000G'"},
      {"clrmamepro ( name x )\ngame ( name g rom ( name r size 1 crc 00000000 )\n", 3,
       "ends inside a block"},
      {"clrmamepro ( name x )\n)\n", 2, "expected a block name"},
      {"game ( name g rom ( name r size 1 crc 00000000 size ) )", 1, "key without a value"},
      {"just some text\n", 1, "expected '('"},
      {"<nes20db>\n<game>\n<prgrom size=\"16384\"/>\n</game>\n</nes20db>", 2, "game without <rom>"},
      {"<nes20db><game><rom size=\"16\" crc32=\"00000000\"/>\n<prgram "
       "size=\"1000\"/></game></nes20db>",
       2, "not 64 << n"},
      {"<nes20db><game><rom size=\"16\" crc32=\"00000000\"/>\n<pcb "
       "mapper=\"4096\"/></game></nes20db>",
       2, "bad mapper"},
      {"<nes20db><game><rom size=\"16\" crc32=\"00000000\"/>\n<pcb "
       "mirroring=\"X\"/></game></nes20db>",
       2, "bad mirroring"},
      {"   \n", 2, "empty"},
  };
  for (const Case& c : cases) {
    const ParseOutcome outcome = ParseDatabase(c.text);
    ASSERT_FALSE(outcome.ok()) << c.text;
    // Entries read before the error must be dropped too, so a caller cannot mistake part of a
    // database for a whole one.
    EXPECT_TRUE(outcome.database.entries.empty()) << c.text;
    EXPECT_EQ(outcome.error->line, c.line) << c.text << "\n" << DescribeError(*outcome.error);
    // Matching a fragment lets a case such as "XML:" pin the kind of error while leaving the rest
    // of the wording free.
    EXPECT_NE(outcome.error->message.find(c.message), std::string::npos)
        << c.text << "\n"
        << DescribeError(*outcome.error);
  }
}

TEST(DatabaseReader, LoadNamesTheSystemsReason) {
  const LoadOutcome missing = LoadDatabase("/nonexistent/marvoc-test.dat");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error.find("No such file"), std::string::npos) << missing.error;
  // The root exists but is no file. On Linux a directory can be opened for reading and fails only
  // at the read, so the reason may have to come from that later step.
  EXPECT_NE(LoadDatabase("/").error.find("directory"), std::string::npos);
}

}  // namespace
}  // namespace marvoc::dat
