#pragma once
// From the facts a database gives to the 16 header bytes they call for, and back: the NES 2.0
// form always, the iNES 1.0 form where the facts fit it; and a field-by-field comparison of a
// file's header with the facts.

#include <optional>
#include <string>
#include <vector>

#include "cartridge/header_fields.h"
#include "dat/dat_entry.h"

namespace marvoc::dat {

// The NES 2.0 header for `facts` (sizes in the plain form when they fit it, else the exponent
// form; reserved bits zero).
HeaderBytes EncodeNes2(const CartridgeFacts& facts);

struct InesEncoding {
  std::optional<HeaderBytes> bytes;  // bytes 8-15 zero
  std::string refusal;               // why the facts do not fit iNES 1.0 (when bytes is empty)
};
// The iNES 1.0 header for `facts`, or why iNES 1.0 cannot say them: a mapper over 255, a
// submapper, sizes not in whole banks under 256, timing other than NTSC, miscellaneous ROMs,
// an extended console type, work or save RAM other than none or 8 KB, video RAM other than 8 KB
// (with no video ROM) or none (with one), video save RAM.
InesEncoding EncodeInes(const CartridgeFacts& facts);

// The facts an NES 2.0 header's bytes hold (no check of byte 7's format bits).
CartridgeFacts DecodeNes2(const HeaderBytes& bytes);

// How a file's header is to be read for the comparison: the report's format.
enum class HeaderForm { kNes2, kInes, kArchaic };

struct FieldDifference {
  std::string field;     // "mapper", "submapper", "prg_rom_size", ..., "junk"
  std::string found;     // the file's value, as text
  std::string expected;  // the database's
};

// Every fact the header's form can hold that disagrees with `facts`; empty when the header is
// right for its form. iNES 1.0 holds mapper (0-255), PRG/CHR ROM sizes, mirroring, battery,
// trainer and console type (0-2); anything nonzero in its bytes 8-15 is junk. An archaic
// header holds only byte 6's facts and the sizes; its bytes 7-15 are junk.
std::vector<FieldDifference> CompareHeader(const HeaderBytes& bytes, HeaderForm form,
                                           const CartridgeFacts& facts);

}  // namespace marvoc::dat
