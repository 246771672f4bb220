#pragma once
// The dialogue driver: one pass from the title to the end. It asks the three questions (ROM
// directory, file, dump choice), changes to the directory and lists its cartridge images, then
// checks and reports the chosen image, loads the opcode table and walks the program ROM.
// It owns the program-wide values; every failure inside a stage ends the run through the
// program runner.

#include <string>
#include <string_view>

#include "cartridge/rom_header.h"
#include "console/console_io.h"
#include "file_system/file_system.h"
#include "files/file_channels.h"
#include "opcodes/opcode_table.h"

namespace marvoc {

inline constexpr const char kTitle[] = "Marvoc interactive file selector :)";
inline constexpr const char kPathQuestion[] =
    "Please type in the path for your nes roms. (Enter for C:)";
inline constexpr const char kDefaultPath[] = "C:";
inline constexpr const char kPathAccepted[] = "Operation OK :)";
inline constexpr const char kRomPattern[] = "*.nes";
inline constexpr const char kFileQuestion[] = "Load which file?";
inline constexpr const char kDumpQuestion[] = "Dump opcode output to screen? (y or n)";
inline constexpr const char kEmulationBanner[] = "Starting CPU Emulation.......";

class RomDriver {
 public:
  RomDriver(ConsoleIo& console, FileSystem& file_system, FileChannels& channels);

  // Runs every stage; ends the program normally at the end (EndProgram does not return).
  [[noreturn]] void Run();

 private:
  // AskText with the question as the subject of an error while it waits (input past its end).
  std::string Ask(std::string_view question);

  ConsoleIo& console_;
  FileSystem& file_system_;
  FileChannels& channels_;

  std::string path_answer_;
  std::string file_answer_;
  std::string dump_answer_;
  RomHeader header_;
  OpcodeTable opcode_table_;
};

}  // namespace marvoc
