#pragma once
// The program-ROM walk: every byte of every 16 KB bank read from channel 1, and, with the dump
// answer exactly "y", the mnemonic of each byte whose entry is loaded printed on its own line.

#include <string_view>

#include "console/console_io.h"
#include "files/file_channels.h"
#include "opcodes/opcode_table.h"

namespace marvoc {

inline constexpr int kProgramBankSize = 16384;

void DumpProgramRom(FileChannels& channels, ConsoleIo& console, const OpcodeTable& table,
                    int program_banks, std::string_view dump_answer);

}  // namespace marvoc
