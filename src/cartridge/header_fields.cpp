#include "cartridge/header_fields.h"

namespace marvoc {

bool StartsWithNesLetters(const HeaderBytes& bytes) {
  return bytes[0] == 'N' && bytes[1] == 'E' && bytes[2] == 'S';
}

RomHeader DecodeRomHeader(const HeaderBytes& bytes) {
  RomHeader header;
  header.program_banks = bytes[header_field::kProgramBanks];
  header.video_banks = bytes[header_field::kVideoBanks];
  const int flags = bytes[header_field::kFlags];
  const int high = flags / 16;
  header.mirroring = flags - 16 * high;
  // Lower-bit values 2 and 3 are the two mirrorings with battery RAM; 4-15 mean neither.
  if (header.mirroring > 1) {
    const int without_battery = header.mirroring - 2;
    if (without_battery == 0 || without_battery == 1) {
      header.battery = 1;
      header.mirroring = without_battery;
    }
  }
  header.mapper = high;
  return header;
}

}  // namespace marvoc
