#pragma once
// The opcode table: for each byte value, whether a record was loaded and the text to print.
// Loaded once from the resource file "C:OPCODES.RES" (records of a key line whose first byte is
// the value and a text line, at most 255 of them, optionally ended by "#EOF").

#include <array>
#include <string>
#include <string_view>

#include "files/file_channels.h"

namespace marvoc {

inline constexpr int kMaxOpcodeRecords = 255;
inline constexpr std::string_view kOpcodeResourceName = "C:OPCODES.RES";

struct OpcodeTable {
  // key[k]: the hexadecimal text of k once entry k is loaded ("0", "A9", "FF"), else empty.
  std::array<std::string, 256> key;
  // mnemonic[k]: the text printed for byte value k.
  std::array<std::string, 256> mnemonic;
};

// The hexadecimal text of a byte value: upper case, no leading zeros.
std::string HexText(int value);

// Opens "C:OPCODES.RES" as channel 2 for Input, reads the records, closes channel 2.
OpcodeTable LoadOpcodeTable(FileChannels& channels);

}  // namespace marvoc
