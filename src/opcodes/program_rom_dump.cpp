#include "opcodes/program_rom_dump.h"

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/fault_address.h"

namespace marvoc {
namespace {

// What the dump prints for one byte value, decided once before the walk.
using ByteLookup = std::optional<ConsoleIo::PreparedLine>;

using LookupTable = std::array<ByteLookup, 256>;

// The entry a byte value finds is the first of entries 1..255, in increasing order, whose key
// equals the value's hexadecimal text; entry 0 is never looked at. Resolving that here for all
// 256 values gives every byte of the walk the same cost: one array access.
LookupTable BuildLookup(const OpcodeTable& table) {
  LookupTable lookup;
  for (int value = 0; value < 256; ++value) {
    const std::string hex = HexText(value);
    for (int entry = 1; entry < 256; ++entry) {
      if (table.key[entry] == hex) {
        lookup[value].emplace(table.mnemonic[entry]);
        break;
      }
    }
  }
  return lookup;
}

}  // namespace

void DumpProgramRom(FileChannels& channels, ConsoleIo& console, const OpcodeTable& table,
                    int program_banks, std::string_view dump_answer) {
  // Only the exact answer "y" prints; every other answer still reads every byte.
  const bool print = dump_answer == "y";
  const LookupTable lookup = BuildLookup(table);

  std::uint8_t byte = ' ';
  // The read is the walk's only call that can fail, and it is the same call site for every
  // byte: marked once here rather than four million times inside the loop.
  MarkStatement();
  for (int bank = 1; bank <= program_banks; ++bank) {
    for (int offset = 1; offset <= kProgramBankSize; ++offset) {
      channels.ReadBinary(kCartridgeChannel, byte);
      if (print) {
        const ByteLookup& found = lookup[byte];
        if (found) console.PrintLine(*found);
      }
    }
  }
}

}  // namespace marvoc
