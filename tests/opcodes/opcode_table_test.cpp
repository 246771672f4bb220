#include "opcodes/opcode_table.h"

#include <gtest/gtest.h>

#include <string>

#include "cartridge/cartridge_harness.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

using testing::CartridgeHarness;
using namespace std::string_literals;

// Loads the table from `contents` as C:OPCODES.RES in drive C's current directory ROMS.
struct Loaded {
  explicit Loaded(const std::string& contents) {
    h.fs.AddDirectory("C:\\ROMS");
    EXPECT_EQ(h.fs.SetCurrentDirectory("C:\\ROMS"), FsOutcome::kOk);
    h.fs.AddFile("C:\\ROMS\\OPCODES.RES", contents);
  }
  OpcodeTable Load() { return LoadOpcodeTable(h.channels); }
  // The error number the load ends with, 0 when it does not fail.
  int LoadError() {
    try {
      table = Load();
    } catch (const RunTimeError& e) {
      return e.number();
    }
    return 0;
  }
  CartridgeHarness h;
  OpcodeTable table;
};

// The indices whose key entry is set.
std::vector<int> LoadedEntries(const OpcodeTable& table) {
  std::vector<int> entries;
  for (int k = 0; k < 256; ++k) {
    if (!table.key[k].empty()) entries.push_back(k);
  }
  return entries;
}

TEST(HexText, UpperCaseWithoutLeadingZeros) {
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(9), "9");
  EXPECT_EQ(HexText(10), "A");
  EXPECT_EQ(HexText(16), "10");
  EXPECT_EQ(HexText(169), "A9");
  EXPECT_EQ(HexText(255), "FF");
}

TEST(LoadOpcodeTable, OneRecordAndTheMarker) {
  Loaded l("A\r\nLDA\r\n#EOF\r\n");
  const OpcodeTable table = l.Load();
  EXPECT_EQ(LoadedEntries(table), std::vector<int>{65});
  EXPECT_EQ(table.key[65], "41");
  EXPECT_EQ(table.mnemonic[65], "LDA");
  for (int k = 0; k < 256; ++k) {
    if (k != 65) {
      EXPECT_EQ(table.mnemonic[k], "") << k;
    }
  }
  // Channel 2 is closed again; the file is untouched.
  EXPECT_FALSE(l.h.channels.IsOpen(kOpcodeChannel));
  EXPECT_EQ(l.h.fs.open_handle_count(), 0u);
}

TEST(LoadOpcodeTable, KeysAreTheFirstByteOfTheKeyLine) {
  struct Case {
    std::string contents;
    int entry;
    const char* text;
  };
  const Case cases[] = {
      // Only the first byte counts: "A9" is the key of 65, not of 169.
      {"A9\r\nx\r\n#EOF\r\n", 65, "x"},
      // The marker only when exact.
      {" #EOF\r\nblank\r\n#EOF\r\n", 32, "blank"},
      {"#eof\r\nhash\r\n#EOF\r\n", 35, "hash"},
      {"#EOF \r\nhash\r\n#EOF\r\n", 35, "hash"},
      // A raw byte from 128 up.
      {"\xA9\r\nLDA #\r\n#EOF\r\n", 169, "LDA #"},
      // A line feed stays in a line, and a CR right behind it does not end the line, so a key
      // of byte 10 needs a filler byte before its CR.
      {"\nx\r\nASL A\r\n#EOF\r\n", 10, "ASL A"},
      // A NUL before other bytes is dropped: the next byte is the key.
      {"\0B\r\nzero\r\n#EOF\r\n"s, 66, "zero"},
      // The text line is taken whole.
      {"L\r\n  LDA #$05, \"x\"\t \r\n#EOF\r\n", 76, "  LDA #$05, \"x\"\t "},
      {"E\r\n\r\n#EOF\r\n", 69, ""},
      // CR alone ends lines too.
      {"A\rLDA\r#EOF\r", 65, "LDA"},
  };
  for (const Case& c : cases) {
    Loaded l(c.contents);
    const OpcodeTable table = l.Load();
    EXPECT_EQ(LoadedEntries(table), std::vector<int>{c.entry}) << c.contents;
    EXPECT_EQ(table.key[c.entry], HexText(c.entry));
    EXPECT_EQ(table.mnemonic[c.entry], c.text) << c.contents;
  }
}

TEST(LoadOpcodeTable, ALaterRecordReplacesAnEarlierOne) {
  Loaded l("\xA9\r\nfirst\r\n\xA9zz\r\nsecond\r\n#EOF\r\n");
  const OpcodeTable table = l.Load();
  EXPECT_EQ(LoadedEntries(table), std::vector<int>{169});
  EXPECT_EQ(table.mnemonic[169], "second");
}

TEST(LoadOpcodeTable, MarkerFirstLeavesTheTableEmpty) {
  Loaded l("#EOF\r\nA\r\nLDA\r\n");
  EXPECT_TRUE(LoadedEntries(l.Load()).empty());
  EXPECT_FALSE(l.h.channels.IsOpen(kOpcodeChannel));
}

TEST(LoadOpcodeTable, ReadsAtMost255RecordsAndNothingAfterThem) {
  // 255 records with keys cycling through A-Z, then lines that would change the table or fail
  // if they were read: another record for Z, an empty key line, and no marker.
  std::string contents;
  for (int record = 0; record < 255; ++record) {
    contents += std::string(1, static_cast<char>('A' + record % 26)) + "\r\nT" +
                std::to_string(record) + "\r\n";
  }
  for (const char* tail : {"", "Z\r\nlate\r\n", "\r\n\r\n", "#EOF\r\n"}) {
    Loaded l(contents + tail);
    EXPECT_EQ(l.LoadError(), 0) << tail;
    EXPECT_EQ(LoadedEntries(l.table).size(), 26u);
    EXPECT_EQ(l.table.mnemonic['A' + 254 % 26], "T254");
    EXPECT_EQ(l.table.mnemonic['Z'], "T233") << tail;  // the last record with key Z
    EXPECT_FALSE(l.h.channels.IsOpen(kOpcodeChannel));
  }
}

TEST(LoadOpcodeTable, Errors) {
  struct Case {
    std::string contents;
    int error;
  };
  const Case cases[] = {
      // An empty key line has no first byte.
      {"\r\nLDA\r\n#EOF\r\n", error::kIllegalFunctionCall},
      {"\0\r\nLDA\r\n#EOF\r\n"s, error::kIllegalFunctionCall},
      {"A\r\nLDA\r\n\r\nx\r\n", error::kIllegalFunctionCall},
      // The file ends before the marker: in a key line's place, in a text line's place.
      {"", error::kInputPastEndOfFile},
      {"A\r\nLDA\r\n", error::kInputPastEndOfFile},
      {"A\r\nLDA\r\nB\r\n", error::kInputPastEndOfFile},
      {"A\r\nLDA\r\n\x1A#EOF\r\n", error::kInputPastEndOfFile},
      // LF-only line ends: the whole file is one key line, and no text line follows.
      {"A\nLDA\n#EOF\n", error::kInputPastEndOfFile},
      // A key line of a line feed alone runs on into the next line: the pairing shifts and the
      // marker is read as a text line.
      {"\n\r\nASL A\r\n#EOF\r\n", error::kInputPastEndOfFile},
  };
  for (const Case& c : cases) {
    Loaded l(c.contents);
    EXPECT_EQ(l.LoadError(), c.error) << c.contents;
  }
}

TEST(LoadOpcodeTable, MissingResourceFileIsFileNotFound) {
  CartridgeHarness h;
  try {
    LoadOpcodeTable(h.channels);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::kFileNotFound);
  }
  EXPECT_FALSE(h.fs.Exists("C:\\OPCODES.RES"));
  EXPECT_TRUE(h.fs.creates().empty());
}

TEST(LoadOpcodeTable, TheResourceIsInDriveCsCurrentDirectory) {
  CartridgeHarness h;
  h.fs.AddFile("C:\\OPCODES.RES", "R\r\nroot\r\n#EOF\r\n");
  h.fs.AddFile("C:\\ROMS\\OPCODES.RES", "S\r\nroms\r\n#EOF\r\n");
  h.fs.AddDrive('D');
  h.fs.AddFile("D:\\OPCODES.RES", "D\r\nd\r\n#EOF\r\n");
  ASSERT_EQ(h.fs.SetCurrentDirectory("C:\\ROMS"), FsOutcome::kOk);
  h.fs.SetCurrentDrive('D');
  EXPECT_EQ(LoadedEntries(LoadOpcodeTable(h.channels)), std::vector<int>{'S'});
}

}  // namespace
}  // namespace marvoc
