#include "opcodes/program_rom_dump.h"

#include <gtest/gtest.h>

#include <string>

#include "cartridge/cartridge_harness.h"
#include "cartridge/rom_header.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

using testing::Bytes;
using testing::CartridgeHarness;
using testing::Header;

constexpr char kBanner[] = "Starting CPU Emulation.......";

OpcodeTable TableOf(std::initializer_list<std::pair<int, const char*>> records) {
  OpcodeTable table;
  for (const auto& [value, text] : records) {
    table.key[value] = HexText(value);
    table.mnemonic[value] = text;
  }
  return table;
}

// A harness with channel 1 open on GAME.NES at byte 16, past its header, and the banner
// printed with its line left open, as the driver leaves things before the walk.
struct Walk {
  explicit Walk(const std::string& program_rom, int banks = 1) {
    h.fs.AddFile("C:\\GAME.NES", Header(banks, 0, 0) + program_rom);
    CheckAndReportHeader(h.channels, h.console, "GAME.NES");
    h.sink.clear();
    h.console.PrintText(kBanner, false);
    reads_before = h.fs.read_calls();
  }
  // The output after the banner.
  std::string Run(const OpcodeTable& table, std::string_view answer, int banks = 1) {
    DumpProgramRom(h.channels, h.console, table, banks, answer);
    const std::string& out = h.output();
    EXPECT_EQ(out.substr(0, sizeof kBanner - 1), kBanner);
    return out.substr(sizeof kBanner - 1);
  }
  std::size_t reads() const { return h.fs.read_calls() - reads_before; }
  CartridgeHarness h;
  std::size_t reads_before = 0;
};

const OpcodeTable kLdaOra = TableOf({{169, "LDA #"}, {5, "ORA zp"}});

TEST(DumpProgramRom, PrintsEachFoundMnemonicOnItsOwnLine) {
  Walk w(Bytes({169, 5}) + std::string(kProgramBankSize - 2, '\x02'));
  EXPECT_EQ(w.Run(kLdaOra, "y"), "LDA #\r\nORA zp\r\n");
  // The bank is read ahead, and read again after each printed line (a visible act here).
  EXPECT_EQ(w.reads(), 3u);
  EXPECT_EQ(w.h.channels.Position(kCartridgeChannel), 16u + kProgramBankSize);
}

TEST(DumpProgramRom, BytesWithoutAnEntryPrintNothing) {
  // 0x02 has no record, and a zero byte never matches, even with entry 0 loaded.
  OpcodeTable table = kLdaOra;
  table.key[0] = "0";
  table.mnemonic[0] = "BRK";
  Walk w(Bytes({169, 2, 0, 5, 0, 169}));
  EXPECT_EQ(w.Run(table, "y"), "LDA #\r\nORA zp\r\nLDA #\r\n");
}

TEST(DumpProgramRom, TheFirstEntryWhoseKeyMatchesWins) {
  // Entries are matched by their key text, scanning from entry 1 up.
  OpcodeTable table = TableOf({{169, "LDA #"}});
  table.key[7] = "A9";
  table.mnemonic[7] = "from entry 7";
  table.key[200] = "5";
  table.mnemonic[200] = "from entry 200";
  Walk w(Bytes({169, 5, 7}));
  EXPECT_EQ(w.Run(table, "y"), "from entry 7\r\nfrom entry 200\r\n");
}

TEST(DumpProgramRom, OnlyAnExactLowerCaseYPrints) {
  for (const char* answer : {"n", "Y", "yes", "", " y", "y "}) {
    Walk w(Bytes({169, 5}), 2);
    EXPECT_EQ(w.Run(kLdaOra, answer, 2), "") << '"' << answer << '"';
    // Every byte is still read, two banks though the file holds two bytes of them, from one
    // read that met the end of the file: nothing was printed since.
    EXPECT_EQ(w.reads(), 1u) << answer;
    EXPECT_EQ(w.h.channels.Position(kCartridgeChannel), 18u) << answer;
  }
}

TEST(DumpProgramRom, AFailingReadEndsTheWalkWithItsError) {
  Walk w(Bytes({169, 5, 169}));
  w.h.fs.FailNext(FsOperation::kReadAt, FsOutcome::kOk);
  w.h.fs.FailNext(FsOperation::kReadAt, FsOutcome::kAccessDenied);
  try {
    w.Run(kLdaOra, "y");
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::kPathFileAccessError);
  }
  EXPECT_EQ(w.h.output().substr(sizeof kBanner - 1), "LDA #\r\n");
}

// An image of 255 banks that holds 40,000 bytes of them: the walk reads each buffer's worth of
// the bytes the file holds once, and nothing more past its end.
TEST(DumpProgramRom, ACutShortImageReadsEachBufferOnce) {
  constexpr int kBanks = 255;
  constexpr std::size_t kHeld = 40000;
  for (const char* answer : {"n", "y"}) {
    Walk w(std::string(kHeld, '\x02'), kBanks);
    EXPECT_EQ(w.Run(kLdaOra, answer, kBanks), "") << answer;
    EXPECT_EQ(w.reads(), kHeld / ReadAhead::kCapacity + 1) << answer;
    EXPECT_EQ(w.h.channels.Position(kCartridgeChannel), 16u + kHeld) << answer;
  }
}

TEST(DumpProgramRom, ZeroBanksReadNothing) {
  Walk w(Bytes({169, 5}), 0);
  EXPECT_EQ(w.Run(kLdaOra, "y", 0), "");
  EXPECT_EQ(w.reads(), 0u);
  EXPECT_EQ(w.h.channels.Position(kCartridgeChannel), 16u);
}

TEST(DumpProgramRom, AShortImageReadsZerosToTheEndOfItsBanks) {
  Walk w(Bytes({5, 169, 5}), 3);
  EXPECT_EQ(w.Run(kLdaOra, "y", 3), "ORA zp\r\nLDA #\r\nORA zp\r\n");
  EXPECT_EQ(w.reads(), 4u);  // one after each printed line, the last one meeting the end
  EXPECT_EQ(w.h.channels.Position(kCartridgeChannel), 19u);
}

TEST(DumpProgramRom, FirstMnemonicFollowsTheBannerWhenItFits) {
  const std::string fits(51, 'm');
  const std::string too_long(52, 'l');
  {
    Walk w(Bytes({169, 5}));
    EXPECT_EQ(w.Run(TableOf({{169, fits.c_str()}, {5, "ORA zp"}}), "y"),
              fits + "\r\nORA zp\r\n");
  }
  {
    Walk w(Bytes({169, 5}));
    EXPECT_EQ(w.Run(TableOf({{169, too_long.c_str()}, {5, "ORA zp"}}), "y"),
              "\r\n" + too_long + "\r\nORA zp\r\n");
  }
}

TEST(DumpProgramRom, OnTheScreenA51CharacterMnemonicFillsTheBannersRow) {
  CartridgeHarness h(/*redirected=*/false);
  h.fs.AddFile("C:\\GAME.NES", Header(1, 0, 0) + Bytes({169, 5}));
  CheckAndReportHeader(h.channels, h.console, "GAME.NES");
  h.console.ClearScreen();
  h.console.PrintText(kBanner, false);
  const std::string fits(51, 'm');
  DumpProgramRom(h.channels, h.console, TableOf({{169, fits.c_str()}, {5, "ORA zp"}}), 1, "y");
  EXPECT_EQ(std::string(h.screen.RowBytes(1)), kBanner + fits);
  EXPECT_EQ(std::string(h.screen.RowBytes(2)).substr(0, 7), "ORA zp ");
  EXPECT_EQ(h.screen.row(), 3);
}

TEST(DumpProgramRom, ATrainerIsWalkedAsProgramRom) {
  // Flags bit 2 announces a 512-byte trainer; the walk still starts at byte 16 and stops
  // 512 bytes short of the program ROM's end.
  CartridgeHarness h;
  const std::string trainer(512, '\xEA');
  const std::string program = Bytes({169}) + std::string(kProgramBankSize - 1, '\x02');
  h.fs.AddFile("C:\\GAME.NES", Header(1, 0, 0x04) + trainer + program);
  const RomHeader header = CheckAndReportHeader(h.channels, h.console, "GAME.NES");
  h.sink.clear();
  DumpProgramRom(h.channels, h.console, TableOf({{0xEA, "NOP"}, {169, "LDA #"}}),
                 header.program_banks, "y");
  std::string expected;
  for (int i = 0; i < 512; ++i) expected += "NOP\r\n";
  expected += "LDA #\r\n";
  EXPECT_EQ(h.output(), expected);
  EXPECT_EQ(h.channels.Position(kCartridgeChannel), 16u + kProgramBankSize);
}

}  // namespace
}  // namespace marvoc
