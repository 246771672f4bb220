#pragma once
// The iNES header check and report: channel 1 opened in Binary mode on the user's file, the
// screen cleared, the 16 header bytes read field by field, the two refusals, the report lines,
// and channel 1 left at byte 16 for the program-ROM walk.

#include <string_view>

#include "cartridge/header_fields.h"
#include "console/console_io.h"
#include "files/file_channels.h"

namespace marvoc {

// Returns with the report printed and channel 1 at byte 16, or ends the program (exit status 1)
// after "No such file my friend :)" or "Not a NES rom! - Quitting!".
RomHeader CheckAndReportHeader(FileChannels& channels, ConsoleIo& console,
                               std::string_view file_name);

}  // namespace marvoc
