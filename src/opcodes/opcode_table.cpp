#include "opcodes/opcode_table.h"

#include <array>

#include "runtime/fault_address.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

constexpr std::string_view kEndMarker = "#EOF";

}  // namespace

std::string HexText(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  auto magnitude = static_cast<unsigned>(value);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[magnitude % 16]);
    magnitude /= 16;
  } while (magnitude != 0);
  return text;
}

OpcodeTable LoadOpcodeTable(FileChannels& channels) {
  OpcodeTable table;
  std::string key_line;

  MarkStatement();
  channels.OpenChannel(kOpcodeResourceName, kOpcodeChannel, ChannelMode::kInput);
  for (int record = 0; record < kMaxOpcodeRecords; ++record) {
    MarkStatement();
    channels.ReadLine(kOpcodeChannel, key_line);
    if (key_line == kEndMarker) break;

    // The key is the code of the line's first byte; an empty line has none.
    MarkStatement();
    if (key_line.empty()) RaiseRunTimeError(error::kIllegalFunctionCall);
    const int value = static_cast<unsigned char>(key_line[0]);
    table.key[value] = HexText(value);

    // Taken whole: blanks, tabs, quotes and commas are part of the text.
    MarkStatement();
    channels.ReadLine(kOpcodeChannel, table.mnemonic[value]);
  }

  MarkStatement();
  const std::array<int, 1> channel{kOpcodeChannel};
  channels.CloseChannels(channel);
  return table;
}

}  // namespace marvoc
