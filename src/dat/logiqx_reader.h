#pragma once
// Logiqx XML DATs (No-Intro, Redump, MAME-style): <datafile> with <game> or <machine> elements,
// each with <rom name size crc md5 sha1 sha256 status header>. An entry keys on the whole file
// unless the DAT's header names a headerless skipper (<clrmamepro header="No-Intro_NES.xml"/>),
// when it keys on the data after the 16-byte header. A `header` attribute (16 bytes in hex,
// either letter case, blanks anywhere between digits pairs) is kept as the header it expects.
// Parsed with pugixml, which expands no DTD entity.

#include <string_view>

#include "dat/parse_outcome.h"

namespace marvoc::dat {

ParseOutcome ParseLogiqx(std::string_view text);

}  // namespace marvoc::dat
