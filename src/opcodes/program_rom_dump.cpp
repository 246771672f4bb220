#include "opcodes/program_rom_dump.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/fault_address.h"

namespace marvoc {
namespace {

using Line = ConsoleIo::PreparedLine;

// What the dump prints for each byte value, decided once before the walk: the mnemonic's line,
// or nothing. The entry a byte value finds is the first of entries 1..255, in increasing order,
// whose key equals the value's hexadecimal text; entry 0 is never looked at. Resolving that
// here for all 256 values gives every byte of the walk the same cost: one array access and one
// print, with no test of whether the byte has a mnemonic.
std::vector<Line> BuildLines(const OpcodeTable& table) {
  std::vector<Line> lines;
  lines.reserve(256);
  for (int value = 0; value < 256; ++value) {
    const std::string hex = HexText(value);
    int found = 0;
    for (int entry = 1; entry < 256 && found == 0; ++entry) {
      if (table.key[entry] == hex) found = entry;
    }
    lines.push_back(found != 0 ? Line(table.mnemonic[found]) : Line::Nothing());
  }
  return lines;
}

std::uint64_t ProgramRomSize(int program_banks) {
  return program_banks > 0 ? std::uint64_t{static_cast<unsigned>(program_banks)} * kProgramBankSize
                           : 0;
}

// Two loops rather than one that asks on every byte whether to print. Both take the bytes that
// the channel's read-ahead holds as a run, as the one-byte reads would give them, and read the
// file one byte at a time where it holds none.
void WalkReading(FileChannels& channels, std::uint64_t bytes) {
  std::uint8_t byte = ' ';
  while (bytes > 0) {
    const std::span<const std::uint8_t> held = channels.HeldAhead(kCartridgeChannel);
    if (held.empty()) {
      channels.ReadBinary(kCartridgeChannel, byte);
      --bytes;
      continue;
    }
    // Nothing is printed, so no visible act comes between these reads.
    const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(held.size(), bytes));
    channels.SkipHeld(taken);
    bytes -= taken;
  }
}

void WalkPrinting(FileChannels& channels, ConsoleIo& console, const std::vector<Line>& lines,
                  std::uint64_t bytes) {
  const Line* const line_of = lines.data();
  std::uint8_t byte = ' ';
  while (bytes > 0) {
    const std::span<const std::uint8_t> held = channels.HeldAhead(kCartridgeChannel);
    if (held.empty()) {
      channels.ReadBinary(kCartridgeChannel, byte);
      console.PrintLine(line_of[byte]);
      --bytes;
      continue;
    }
    // A printed line may write out (a visible act): the bytes held after it are read afresh.
    const std::size_t run = static_cast<std::size_t>(std::min<std::uint64_t>(held.size(), bytes));
    std::size_t taken = 0;
    while (taken < run) {
      // As many as go in with a copy each, then one line alone where the run stopped.
      taken += console.PrintLinesOf(held.subspan(taken, run - taken), line_of);
      if (!channels.HeldAheadCurrent() || taken == run) break;
      console.PrintLine(line_of[held[taken++]]);
      if (!channels.HeldAheadCurrent()) break;
    }
    channels.SkipHeld(taken);
    bytes -= taken;
  }
}

}  // namespace

void DumpProgramRom(FileChannels& channels, ConsoleIo& console, const OpcodeTable& table,
                    int program_banks, std::string_view dump_answer) {
  const std::uint64_t bytes = ProgramRomSize(program_banks);
  // Only the exact answer "y" prints; every other answer still reads every byte.
  const bool print = dump_answer == "y";
  const std::vector<Line> lines = print ? BuildLines(table) : std::vector<Line>();
  // The read is the walk's only call that can fail, and it is the same call site for every
  // byte: marked once here rather than four million times inside the loop.
  MarkStatement();
  if (print) {
    WalkPrinting(channels, console, lines, bytes);
  } else {
    WalkReading(channels, bytes);
  }
}

}  // namespace marvoc
