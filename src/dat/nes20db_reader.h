#pragma once
// The NES 2.0 XML database: <nes20db> with one <game> per cartridge, the game's collection path
// in the comment before it. A game holds <rom size crc32 sha1> (everything after header and
// trainer: the entry's key), <prgrom>, <chrrom>, <miscrom number>, <trainer>, <prgram>,
// <prgnvram>, <chrram>, <chrnvram>, <pcb mapper submapper mirroring battery>, <console type
// region>, <vs hardware ppu>, <expansion type>; these become the entry's CartridgeFacts. The
// entry's game name is the path's last part without its extension; its ROM name the path.

#include <string_view>

#include "dat/parse_outcome.h"

namespace marvoc::dat {

ParseOutcome ParseNes20Db(std::string_view text);

}  // namespace marvoc::dat
