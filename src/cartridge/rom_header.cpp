#include "cartridge/rom_header.h"

#include <algorithm>
#include <array>
#include <string>

#include "runtime/fault_address.h"
#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

// Reading: one header field, read into a buffer of blanks of the field's length and kept in
// `bytes` at the field's place. The field's value is the code of the buffer's first byte.
void ReadField(FileChannels& channels, HeaderBytes& bytes, std::size_t offset,
               std::size_t length = 1) {
  MarkStatement();
  std::string buffer(length, ' ');
  channels.ReadBinary(kCartridgeChannel, buffer);
  std::copy(buffer.begin(), buffer.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void CloseCartridgeChannel(FileChannels& channels) {
  const std::array<int, 1> channel{kCartridgeChannel};
  channels.CloseChannels(channel);
}

// The two refusals, each ending the run.
[[noreturn]] void RefuseMissingOrEmpty(FileChannels& channels, ConsoleIo& console) {
  console.PrintText("No such file my friend :)", true);
  // A missing name leaves no file behind; a file that existed is never removed.
  MarkStatement();
  channels.CloseRemovingCreatedFile(kCartridgeChannel);
  EndNoSuchFile();
}

[[noreturn]] void RefuseForeign(FileChannels& channels, ConsoleIo& console) {
  console.PrintText("Not a NES rom! - Quitting!", true);
  MarkStatement();
  CloseCartridgeChannel(channels);
  EndProgram(kExitRefused);
}

// Printing: the report's lines, each group as soon as its field is read.
void PrintBanks(ConsoleIo& console, int banks, int kilobytes_per_bank, std::string_view found,
                std::string_view available) {
  console.PrintNumber(banks, false);
  console.PrintText(found, true);
  console.PrintNumber(banks * kilobytes_per_bank, false);
  console.PrintText(available, true);
}

void PrintFlags(ConsoleIo& console, const RomHeader& header) {
  if (header.mirroring == 1) console.PrintText("  * Rom has vertical mirroring", true);
  if (header.mirroring == 0) console.PrintText("  * Rom has horizontal mirroring", true);
  console.PrintText("  * Rom uses mapper", false);
  console.PrintNumber(header.mapper, true);
  if (header.battery == 1) console.PrintText("  * Rom has battery backup ram", true);
}

void PrintLoading(ConsoleIo& console, const RomHeader& header) {
  console.PrintText("Loading program rom.", true);
  if (header.video_banks > 0) {
    console.PrintText("Loading video rom.", true);
  } else {
    console.PrintText("No video rom, skipping.", true);
  }
}

// The check and report on the open cartridge channel. Each field is read just before the
// lines that show it, so a failing read ends the report where it stands.
RomHeader CheckOpenHeader(FileChannels& channels, ConsoleIo& console) {
  HeaderBytes bytes{};  // as read so far
  console.ClearScreen();

  ReadField(channels, bytes, header_field::kMagic, header_field::kMagicLength);
  // Nothing delivered: the name did not exist (the open created it) or the file is empty.
  if (channels.Position(kCartridgeChannel) == 0) RefuseMissingOrEmpty(channels, console);
  // A short file has zero bytes in place of the missing magic bytes, so it fails here too.
  if (!StartsWithNesLetters(bytes)) RefuseForeign(channels, console);

  console.PrintText("NES", false);
  console.PrintText(" cartridge rom found....", true);
  console.PrintText("Loading....", true);

  ReadField(channels, bytes, header_field::kProgramBanks);
  PrintBanks(console, DecodeRomHeader(bytes).program_banks, kKilobytesPerProgramBank,
             "rombanks of program rom found...", "Kb of program rom available...");
  ReadField(channels, bytes, header_field::kVideoBanks);
  PrintBanks(console, DecodeRomHeader(bytes).video_banks, kKilobytesPerVideoBank,
             " rombanks of video rom found...", "Kb of video rom available...");
  ReadField(channels, bytes, header_field::kFlags);
  const RomHeader header = DecodeRomHeader(bytes);
  PrintFlags(console, header);

  // Bytes 7 and 8-15 are read so that the program ROM starts at byte 16; their values are unused.
  ReadField(channels, bytes, header_field::kUnused);
  ReadField(channels, bytes, header_field::kPadding, header_field::kPaddingLength);
  PrintLoading(console, header);
  return header;
}

}  // namespace

RomHeader CheckAndReportHeader(FileChannels& channels, ConsoleIo& console,
                               std::string_view file_name) {
  MarkStatement();
  channels.OpenChannel(file_name, kCartridgeChannel, ChannelMode::kBinary);
  try {
    return CheckOpenHeader(channels, console);
  } catch (const RunTimeError&) {
    // A run ended by an error leaves no file behind that the open created (a read refused on
    // a write-only channel, say). The removal is quiet: the error reported is the first one.
    if (channels.CreatedByOpen(kCartridgeChannel)) {
      try {
        channels.CloseRemovingCreatedFile(kCartridgeChannel);
      } catch (const RunTimeError&) {
      }
    }
    throw;
  }
}

}  // namespace marvoc
