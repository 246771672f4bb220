/*
 * Maps the enumerators to fixed lower-case words. The last one leaves each switch through break,
 * so the final return also answers for a value outside the enumeration.
 */
#include "dat/dat_entry.h"

namespace marvoc::dat {

std::string_view FormatName(DatFormat format) {
  switch (format) {
    case DatFormat::kLogiqx:
      return "logiqx";
    case DatFormat::kClrmamepro:
      return "clrmamepro";
    case DatFormat::kNes20Db:
      break;
  }
  return "nes20db";
}

std::string_view KeyName(KeyKind key) {
  switch (key) {
    case KeyKind::kWholeFile:
      return "file";
    case KeyKind::kData:
      return "data";
    case KeyKind::kRom:
      break;
  }
  return "rom";
}

}  // namespace marvoc::dat
