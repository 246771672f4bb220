#include "driver/rom_driver.h"

#include "files/directory_listing.h"
#include "opcodes/program_rom_dump.h"
#include "runtime/fault_address.h"
#include "runtime/program_end.h"

namespace marvoc {

RomDriver::RomDriver(ConsoleIo& console, FileSystem& file_system, FileChannels& channels)
    : console_(console), file_system_(file_system), channels_(channels) {}

void RomDriver::Run() {
  MarkStatement();
  console_.ClearScreen();
  console_.PrintText(kTitle, true);
  console_.PrintText("", true);

  console_.PrintText(kPathQuestion, true);
  MarkStatement();
  path_answer_ = console_.AskText("");
  if (path_answer_.empty()) path_answer_ = kDefaultPath;
  MarkStatement();
  ChangeDirectory(file_system_, path_answer_);
  console_.PrintText(kPathAccepted, true);
  MarkStatement();
  ListFiles(file_system_, console_, kRomPattern);

  console_.PrintText(kFileQuestion, true);
  MarkStatement();
  file_answer_ = console_.AskText("");
  console_.PrintText(kDumpQuestion, true);
  MarkStatement();
  dump_answer_ = console_.AskText("");

  MarkStatement();
  header_ = CheckAndReportHeader(channels_, console_, file_answer_);
  console_.PrintText(kEmulationBanner, false);
  MarkStatement();
  opcode_table_ = LoadOpcodeTable(channels_);
  MarkStatement();
  DumpProgramRom(channels_, console_, opcode_table_, header_.program_banks, dump_answer_);

  EndProgram(0);
}

}  // namespace marvoc
