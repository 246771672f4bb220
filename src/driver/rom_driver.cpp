/*
 * Runs the dialogue as one straight pass in which each stage uses what earlier ones left in the
 * members. The directory must be changed before the listing, and the header read before the
 * program ROM walk, which needs its bank count and the opcode table. An error subject is in scope
 * around each answer and file stage, so a failure there can be reported with the name being worked
 * on.
 */
#include "driver/rom_driver.h"

#include "files/directory_listing.h"
#include "opcodes/program_rom_dump.h"
#include "runtime/error_subject.h"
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
  path_answer_ = Ask(kPathQuestion);
  // Replaced before the subject is set, so an error names "C:" and not an empty answer.
  if (path_answer_.empty()) path_answer_ = kDefaultPath;
  {
    const ErrorSubjectScope subject(SubjectRole::kDirectoryAnswer, path_answer_);
    MarkStatement();
    ChangeDirectory(file_system_, path_answer_);
  }
  console_.PrintText(kPathAccepted, true);
  {
    const ErrorSubjectScope subject(SubjectRole::kListing, kRomPattern);
    MarkStatement();
    ListFiles(file_system_, console_, kRomPattern);
  }

  console_.PrintText(kFileQuestion, true);
  MarkStatement();
  file_answer_ = Ask(kFileQuestion);
  console_.PrintText(kDumpQuestion, true);
  MarkStatement();
  dump_answer_ = Ask(kDumpQuestion);

  {
    const ErrorSubjectScope subject(SubjectRole::kFileAnswer, file_answer_);
    MarkStatement();
    header_ = CheckAndReportHeader(channels_, console_, file_answer_);
  }
  console_.PrintText(kEmulationBanner, false);
  {
    const ErrorSubjectScope subject(SubjectRole::kResourceFile, kOpcodeResourceName);
    MarkStatement();
    opcode_table_ = LoadOpcodeTable(channels_);
  }
  {
    const ErrorSubjectScope subject(SubjectRole::kFileAnswer, file_answer_);
    // Noted before the walk because ErrorDiagnosticLine takes a file answer without a full name
    // for one that did not resolve, and would give no host path for it.
    NoteResolvedName(file_answer_, channels_.FullName(kCartridgeChannel));
    MarkStatement();
    DumpProgramRom(channels_, console_, opcode_table_, header_.program_banks, dump_answer_);
  }

  EndProgram(0);
}

std::string RomDriver::Ask(std::string_view question) {
  const ErrorSubjectScope subject(SubjectRole::kQuestion, question);
  // The prompt is empty because Run has already printed the question on its own line.
  return console_.AskText("");
}

}  // namespace marvoc
