// The opcode resource file shipped in examples/, read from the source tree and loaded the way
// the program loads it, against the official 6502 opcode table written out here once more.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "cartridge/cartridge_harness.h"
#include "opcodes/opcode_table.h"

namespace marvoc {
namespace {

using testing::CartridgeHarness;

// The 151 official NMOS 6502 opcodes with their mnemonic and addressing mode.
const std::map<int, std::string>& OfficialOpcodes() {
  // The lambda builds the map on the first call, and later calls return the same const map, so
  // both the count and the comparison below work on one table.
  static const std::map<int, std::string> opcodes = [] {
    std::map<int, std::string> table;
    auto group = [&table](const char* mnemonic,
                          std::initializer_list<std::pair<int, const char*>> modes) {
      for (const auto& [opcode, mode] : modes) {
        // An empty mode gives the bare mnemonic without a trailing blank: {0xEA, ""} becomes
        // "NOP", while {0xA9, "#"} becomes "LDA #". Assignment lets a repeated opcode replace the
        // earlier text without a sign, which is why the count of entries is tested below.
        table[opcode] = *mode ? std::string(mnemonic) + " " + mode : mnemonic;
      }
    };
    // The eight modes of the ALU group, in the order #, zp, zp,X, abs, abs,X, abs,Y, (zp,X),
    // (zp),Y, at offsets 09 05 15 0D 1D 19 01 11 from the group's base.
    auto alu = [&group](const char* mnemonic, int base, bool immediate = true) {
      // STA has no immediate form: its base 0x80 would put one at 0x89, which is no official
      // opcode. For LDA with base 0xA0 the offsets give 0xA9 for "LDA #" and 0xB1 for "LDA
      // (zp),Y".
      if (immediate) group(mnemonic, {{base + 0x09, "#"}});
      group(mnemonic, {{base + 0x05, "zp"},
                       {base + 0x15, "zp,X"},
                       {base + 0x0D, "abs"},
                       {base + 0x1D, "abs,X"},
                       {base + 0x19, "abs,Y"},
                       {base + 0x01, "(zp,X)"},
                       {base + 0x11, "(zp),Y"}});
    };
    alu("ORA", 0x00);
    alu("AND", 0x20);
    alu("EOR", 0x40);
    alu("ADC", 0x60);
    alu("STA", 0x80, /*immediate=*/false);
    alu("LDA", 0xA0);
    alu("CMP", 0xC0);
    alu("SBC", 0xE0);
    // Shifts and rotates: A, zp, zp,X, abs, abs,X.
    auto shift = [&group](const char* mnemonic, int base) {
      group(mnemonic, {{base + 0x0A, "A"},
                       {base + 0x06, "zp"},
                       {base + 0x16, "zp,X"},
                       {base + 0x0E, "abs"},
                       {base + 0x1E, "abs,X"}});
    };
    shift("ASL", 0x00);
    shift("ROL", 0x20);
    shift("LSR", 0x40);
    shift("ROR", 0x60);
    group("INC", {{0xE6, "zp"}, {0xF6, "zp,X"}, {0xEE, "abs"}, {0xFE, "abs,X"}});
    group("DEC", {{0xC6, "zp"}, {0xD6, "zp,X"}, {0xCE, "abs"}, {0xDE, "abs,X"}});
    group("LDX", {{0xA2, "#"}, {0xA6, "zp"}, {0xB6, "zp,Y"}, {0xAE, "abs"}, {0xBE, "abs,Y"}});
    group("LDY", {{0xA0, "#"}, {0xA4, "zp"}, {0xB4, "zp,X"}, {0xAC, "abs"}, {0xBC, "abs,X"}});
    group("STX", {{0x86, "zp"}, {0x96, "zp,Y"}, {0x8E, "abs"}});
    group("STY", {{0x84, "zp"}, {0x94, "zp,X"}, {0x8C, "abs"}});
    group("CPX", {{0xE0, "#"}, {0xE4, "zp"}, {0xEC, "abs"}});
    group("CPY", {{0xC0, "#"}, {0xC4, "zp"}, {0xCC, "abs"}});
    group("BIT", {{0x24, "zp"}, {0x2C, "abs"}});
    group("JMP", {{0x4C, "abs"}, {0x6C, "(abs)"}});
    group("JSR", {{0x20, "abs"}});
    for (const auto& [opcode, mnemonic] :
         std::initializer_list<std::pair<int, const char*>>{{0x10, "BPL"}, {0x30, "BMI"},
                                                             {0x50, "BVC"}, {0x70, "BVS"},
                                                             {0x90, "BCC"}, {0xB0, "BCS"},
                                                             {0xD0, "BNE"}, {0xF0, "BEQ"}}) {
      group(mnemonic, {{opcode, "rel"}});
    }
    for (const auto& [opcode, mnemonic] : std::initializer_list<std::pair<int, const char*>>{
             {0x00, "BRK"}, {0x40, "RTI"}, {0x60, "RTS"}, {0x08, "PHP"}, {0x28, "PLP"},
             {0x48, "PHA"}, {0x68, "PLA"}, {0x88, "DEY"}, {0xA8, "TAY"}, {0xC8, "INY"},
             {0xE8, "INX"}, {0x18, "CLC"}, {0x38, "SEC"}, {0x58, "CLI"}, {0x78, "SEI"},
             {0x98, "TYA"}, {0xB8, "CLV"}, {0xD8, "CLD"}, {0xF8, "SED"}, {0x8A, "TXA"},
             {0x9A, "TXS"}, {0xAA, "TAX"}, {0xBA, "TSX"}, {0xCA, "DEX"}, {0xEA, "NOP"}}) {
      group(mnemonic, {{opcode, ""}});
    }
    return table;
  }();
  return opcodes;
}

std::string ShippedResource() {
  const auto path =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "examples" / "OPCODES.RES";
  // Binary mode keeps CR, LF and other bytes as stored; the tests depend on them exactly. The path
  // is built from __FILE__, so the source tree must be reachable under the path it was compiled
  // with.
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ShippedOpcodes, TheOfficialTableHas151Opcodes) {
  // The parts add up as 63 ALU opcodes (eight groups of 8, less STA's immediate), 20 shifts, 35 in
  // the groups written out from INC to JSR, 8 branches and 25 without a mode. An opcode entered
  // twice by mistake would leave the count short.
  EXPECT_EQ(OfficialOpcodes().size(), 151u);
}

TEST(ShippedOpcodes, LoadsEveryOfficialOpcodeTheFormatCanCarry) {
  CartridgeHarness h;
  h.fs.AddFile("C:\\OPCODES.RES", ShippedResource());
  const OpcodeTable table = LoadOpcodeTable(h.channels);
  const auto& official = OfficialOpcodes();
  for (int k = 0; k < 256; ++k) {
    // A CR as key byte ends its line at once, and a NUL key is dropped, so a record for either
    // would stop the load with an error. The file must leave both out, and 149 of the 151 opcodes
    // remain to be found.
    const auto found = official.find(k);
    // BRK (0x00) and ORA abs (0x0D) would have empty key lines.
    const bool carried = found != official.end() && k != 0x00 && k != 0x0D;
    if (carried) {
      EXPECT_EQ(table.key[k], HexText(k)) << k;
      EXPECT_EQ(table.mnemonic[k], found->second) << k;
    } else {
      EXPECT_EQ(table.key[k], "") << k;
      EXPECT_EQ(table.mnemonic[k], "") << k;
    }
  }
  EXPECT_EQ(table.mnemonic[0x0A], "ASL A");
  EXPECT_EQ(table.mnemonic[0xA9], "LDA #");
  EXPECT_EQ(table.mnemonic[0xB1], "LDA (zp),Y");
  EXPECT_EQ(table.mnemonic[0x6C], "JMP (abs)");
  EXPECT_EQ(table.mnemonic[0xB6], "LDX zp,Y");
}

TEST(ShippedOpcodes, LinesEndWithCrLfAndTheFileWithTheMarker) {
  const std::string bytes = ShippedResource();
  // ASSERT stops a short or unreadable file here: size() - 6 is unsigned and would wrap to a huge
  // position, at which substr throws.
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "#EOF\r\n");
  // Byte 26 would end the file's text for the loader before the marker, and a NUL would be dropped
  // from its line.
  EXPECT_EQ(bytes.find('\x1A'), std::string::npos);
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  // Every CR is followed by LF; the only LF without a CR in front is the key of ASL A.
  int lone_line_feeds = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      EXPECT_EQ(bytes[i + 1], '\n') << "at " << i;
    }
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      ++lone_line_feeds;
      // The filler x keeps the key's line feed away from the CR, which would not end the line
      // right behind it.
      EXPECT_EQ(bytes.substr(i, 4), "\nx\r\n") << "at " << i;
    }
  }
  EXPECT_EQ(lone_line_feeds, 1);
}

}  // namespace
}  // namespace marvoc
