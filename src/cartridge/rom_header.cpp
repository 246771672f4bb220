#include "cartridge/rom_header.h"

#include <array>
#include <string>

#include "runtime/fault_address.h"
#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

constexpr int kKilobytesPerProgramBank = 16;
constexpr int kKilobytesPerVideoBank = 8;

// One header field: a read into a buffer of blanks of the field's length. The field's value is
// the code of the buffer's first byte.
std::string ReadField(FileChannels& channels, std::size_t length) {
  std::string buffer(length, ' ');
  channels.ReadBinary(kCartridgeChannel, buffer);
  return buffer;
}

int FirstByteCode(const std::string& buffer) { return static_cast<unsigned char>(buffer[0]); }

void CloseCartridgeChannel(FileChannels& channels) {
  const std::array<int, 1> channel{kCartridgeChannel};
  channels.CloseChannels(channel);
}

// The check and report on the open cartridge channel.
RomHeader CheckOpenHeader(FileChannels& channels, ConsoleIo& console, std::string_view file_name,
                          bool created_by_open) {
  RomHeader header;
  console.ClearScreen();

  MarkStatement();
  const std::string magic = ReadField(channels, 4);

  // Nothing delivered: the name did not exist (the open created it) or the file is empty.
  if (channels.Position(kCartridgeChannel) == 0) {
    console.PrintText("No such file my friend :)", true);
    MarkStatement();
    CloseCartridgeChannel(channels);
    if (created_by_open) {
      // A missing name leaves no file behind; a file that existed is never removed.
      MarkStatement();
      channels.DeleteFiles(file_name);
    }
    EndNoSuchFile();
  }

  // A short file has zero bytes in place of the missing magic bytes, so it fails here too.
  if (magic.compare(0, 3, "NES") != 0) {
    console.PrintText("Not a NES rom! - Quitting!", true);
    MarkStatement();
    CloseCartridgeChannel(channels);
    EndProgram(kExitRefused);
  }

  console.PrintText(std::string_view(magic).substr(0, 3), false);
  console.PrintText(" cartridge rom found....", true);
  console.PrintText("Loading....", true);

  MarkStatement();
  header.program_banks = FirstByteCode(ReadField(channels, 1));
  console.PrintNumber(header.program_banks, false);
  console.PrintText("rombanks of program rom found...", true);
  console.PrintNumber(header.program_banks * kKilobytesPerProgramBank, false);
  console.PrintText("Kb of program rom available...", true);

  MarkStatement();
  header.video_banks = FirstByteCode(ReadField(channels, 1));
  console.PrintNumber(header.video_banks, false);
  console.PrintText(" rombanks of video rom found...", true);
  console.PrintNumber(header.video_banks * kKilobytesPerVideoBank, false);
  console.PrintText("Kb of video rom available...", true);

  MarkStatement();
  const int flags = FirstByteCode(ReadField(channels, 1));
  const int high = flags / 16;
  const int low = flags - 16 * high;
  header.mirroring = low;
  // Lower-bit values 2 and 3 are the two mirrorings with battery RAM; 4-15 mean neither.
  if (header.mirroring > 1) {
    const int without_battery = header.mirroring - 2;
    if (without_battery == 0 || without_battery == 1) {
      header.battery = 1;
      header.mirroring = without_battery;
    }
  }
  if (header.mirroring == 1) console.PrintText("  * Rom has vertical mirroring", true);
  if (header.mirroring == 0) console.PrintText("  * Rom has horizontal mirroring", true);

  header.mapper = high;
  console.PrintText("  * Rom uses mapper", false);
  console.PrintNumber(header.mapper, true);
  if (header.battery == 1) console.PrintText("  * Rom has battery backup ram", true);

  // Bytes 7 and 8-15 are read so that the program ROM starts at byte 16; their values are unused.
  MarkStatement();
  ReadField(channels, 1);
  MarkStatement();
  ReadField(channels, 8);

  console.PrintText("Loading program rom.", true);
  if (header.video_banks > 0) {
    console.PrintText("Loading video rom.", true);
  } else {
    console.PrintText("No video rom, skipping.", true);
  }
  return header;
}

}  // namespace

RomHeader CheckAndReportHeader(FileChannels& channels, ConsoleIo& console,
                               std::string_view file_name) {
  MarkStatement();
  channels.OpenChannel(file_name, kCartridgeChannel, ChannelMode::kBinary);
  // Asked now: once the channel is closed the layer no longer knows it.
  const bool created_by_open = channels.CreatedByOpen(kCartridgeChannel);
  try {
    return CheckOpenHeader(channels, console, file_name, created_by_open);
  } catch (const RunTimeError&) {
    // A run ended by an error leaves no file behind that the open created (a read refused on
    // a write-only channel, say). The removal is quiet: the error reported is the first one.
    if (created_by_open && channels.IsOpen(kCartridgeChannel)) {
      CloseCartridgeChannel(channels);
      try {
        channels.DeleteFiles(file_name);
      } catch (const RunTimeError&) {
      }
    }
    throw;
  }
}

}  // namespace marvoc
