// The cartridge header check and report on any file, or on a name that does not exist.
//
// The first byte picks: bit 0 set leaves the cartridge name missing; bit 1 sends the report to
// the screen instead of redirected output; bit 2 makes the file system refuse opens, the
// create or (for an existing file) a read, as the next bytes choose; bit 3 types the name with
// padding blanks ("game .nes", the same name); bit 4 has another program put its own file under
// the name just before any removal. The rest is the file's bytes.
// Properties: a missing or empty file gives "No such file my friend :)" and a file that does
// not start with "NES" gives "Not a NES rom! - Quitting!", both ending the run with status 1
// and the cartridge channel closed; a missing name leaves no file behind, an existing file is
// never changed or removed, and neither is the other program's file. Otherwise the header fields
// are the file's bytes 4, 5 and 6 (zero where the file is shorter), battery RAM and mirroring
// follow byte 6's low four bits, the mapper its high four, the channel stands at byte 16 (or the
// end of a shorter file) and the report names the mirroring, the battery and the video ROM as the
// fields say, in lines of printable text. With refusals the run ends with a run-time error or as
// without them, and still no file is left behind or changed.

#include <string>

#include "cartridge/rom_header.h"
#include "console/console_io.h"
#include "file_system/memory_file_system.h"
#include "fuzz_support.h"
#include "ports/display.h"
#include "ports/screen_model.h"
#include "ports/string_sink.h"
#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc::fuzz {
namespace {

constexpr std::string_view kPath = "C:\\GAME.NES";
constexpr std::string_view kTheirs = "theirs";

constexpr FsOutcome kRefusals[] = {
    FsOutcome::kFileNotFound,   FsOutcome::kAccessDenied, FsOutcome::kSharingViolation,
    FsOutcome::kTooManyHandles, FsOutcome::kIsDirectory,  FsOutcome::kWriteProtected,
    FsOutcome::kDriveNotReady,  FsOutcome::kDiskFailure,  FsOutcome::kDirectoryFull,
    FsOutcome::kPathNotFound,
};

FsOutcome Refusal(InputReader& input) {
  return kRefusals[input.Range(0, static_cast<int>(std::size(kRefusals)) - 1)];
}

// Queues the refusals the input chooses: some opens (the first may stand for the missing
// file's own "not found"), maybe the create, maybe the first read of an existing file.
void InjectRefusals(InputReader& input, MemoryFileSystem& file_system, bool missing) {
  const int opens = input.Range(0, 4);
  for (int i = 0; i < opens; ++i) file_system.FailNext(FsOperation::kOpen, Refusal(input));
  if (input.Bool()) file_system.FailNext(FsOperation::kCreate, Refusal(input));
  // A read refused on the empty file just created is left out: a host does not refuse that.
  if (!missing && input.Bool()) file_system.FailNext(FsOperation::kReadAt, Refusal(input));
}

struct Outcome {
  bool returned = false;
  RomHeader header;
  int exit_status = -1;
  std::string text;  // the report: redirected output, or the screen's rows
};

std::string ScreenText(const ScreenModel& screen) {
  std::string text;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    std::string_view cells = screen.RowBytes(row);
    const std::size_t end = cells.find_last_not_of(' ');
    if (end != std::string_view::npos) text.append(cells.substr(0, end + 1));
    text += "\r\n";
  }
  return text;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

void CheckPrintable(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool line_end = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    const bool after_cr = c == '\n' && i > 0 && text[i - 1] == '\r';
    FUZZ_CHECK((c >= 0x20 && c < 0x7F) || line_end || after_cr,
               "the report holds byte 0x%02X: '%s'", c, Printable(text).c_str());
  }
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc;
  using fuzz::Contains;
  fuzz::InputReader input(data, size);
  const std::uint8_t form = input.Byte();
  const bool missing = (form & 1) != 0;
  const bool on_screen = (form & 2) != 0;
  const bool refusals = (form & 4) != 0;
  const bool padded = (form & 8) != 0;
  const bool replaced = (form & 16) != 0;
  MemoryFileSystem file_system;
  if (replaced) {
    file_system.BeforeNext(FsOperation::kDelete,
                           [&] { file_system.ReplaceFile(fuzz::kPath, fuzz::kTheirs); });
  }
  if (refusals) fuzz::InjectRefusals(input, file_system, missing);
  const std::string contents = input.Rest();
  if (!missing) file_system.AddFile(fuzz::kPath, contents);
  FileChannels channels(file_system);
  ScreenModel screen;
  NullDisplay display;
  StringSink sink;
  struct NoKeys final : KeySource {
    Key ReadKey() override { return SpecialKey(KeyCode::kEndOfInput); }
    void DiscardTypeAhead() override {}
  } keys;
  ConsoleIo console(ConsoleSetup{&screen, &display, &keys, on_screen ? nullptr : &sink, false});

  fuzz::Outcome outcome;
  try {
    outcome.header = CheckAndReportHeader(channels, console, padded ? "game .nes" : "game.nes");
    outcome.returned = true;
  } catch (const ProgramEnd& end) {
    outcome.exit_status = end.exit_status;
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(refusals, "error %d with no refusal", error.number());
  }
  outcome.text = on_screen ? fuzz::ScreenText(screen) : sink.bytes();
  fuzz::CheckPrintable(outcome.text);

  // The file system: nothing created stays, nothing that existed changes.
  if (missing && replaced && file_system.Exists(fuzz::kPath)) {
    FUZZ_CHECK(file_system.Contents(fuzz::kPath) == fuzz::kTheirs,
               "the other program's file changed");
  } else if (missing) {
    FUZZ_CHECK(!file_system.Exists(fuzz::kPath), "the missing name was left behind");
  } else {
    FUZZ_CHECK(file_system.Contents(fuzz::kPath) == contents, "the cartridge file changed");
  }
  if (refusals) return 0;

  auto byte_at = [&](std::size_t i) -> int {
    return i < contents.size() ? static_cast<unsigned char>(contents[i]) : 0;
  };
  const bool empty = missing || contents.empty();
  const bool is_nes = !empty && byte_at(0) == 'N' && byte_at(1) == 'E' && byte_at(2) == 'S';
  if (!is_nes) {
    const std::string_view message =
        empty ? "No such file my friend :)" : "Not a NES rom! - Quitting!";
    FUZZ_CHECK(!outcome.returned && outcome.exit_status == kExitRefused,
               "a refused file (%s) did not end the run with status 1", message.data());
    FUZZ_CHECK(Contains(outcome.text, message) && !Contains(outcome.text, "cartridge rom found"),
               "the refusal printed '%s'", fuzz::Printable(outcome.text).c_str());
    FUZZ_CHECK(!channels.IsOpen(kCartridgeChannel), "the refused cartridge stayed open");
    return 0;
  }

  FUZZ_CHECK(outcome.returned, "a NES file ended the run with status %d", outcome.exit_status);
  const RomHeader& header = outcome.header;
  const int low = byte_at(6) & 15;
  const int battery = low == 2 || low == 3 ? 1 : 0;
  const int mirroring = battery ? low - 2 : low;
  FUZZ_CHECK(header.program_banks == byte_at(4) && header.video_banks == byte_at(5) &&
                 header.mapper == byte_at(6) >> 4 && header.battery == battery &&
                 header.mirroring == mirroring,
             "header %d %d %d %d %d from bytes %02X %02X %02X", header.program_banks,
             header.video_banks, header.mapper, header.battery, header.mirroring, byte_at(4),
             byte_at(5), byte_at(6));
  FUZZ_CHECK(channels.IsOpen(kCartridgeChannel) &&
                 channels.Position(kCartridgeChannel) == std::min<std::size_t>(16, contents.size()),
             "the cartridge channel is not at the program ROM");
  const std::string& text = outcome.text;
  FUZZ_CHECK(Contains(text, "NES cartridge rom found....") &&
                 Contains(text, "Rom has vertical mirroring") == (mirroring == 1) &&
                 Contains(text, "Rom has horizontal mirroring") == (mirroring == 0) &&
                 Contains(text, "Rom has battery backup ram") == (battery == 1) &&
                 Contains(text, "Loading video rom.") == (header.video_banks > 0) &&
                 Contains(text, "No video rom, skipping.") == (header.video_banks == 0) &&
                 Contains(text, " " + std::to_string(header.program_banks) +
                                    " rombanks of program rom found...") &&
                 Contains(text, " Rom uses mapper " + std::to_string(header.mapper)),
             "the report does not follow the header: '%s'", fuzz::Printable(text).c_str());
  return 0;
}
