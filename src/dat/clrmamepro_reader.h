#pragma once
// clrmamepro text DATs: `clrmamepro ( name "..." header "..." )` then blocks such as
// `game ( name "..." rom ( name "..." size N crc X md5 Y sha1 Z flags baddump ) )`. Tokens are
// split by white space and parentheses; `"` quotes without escapes. Unknown keys are skipped
// (a key's value may be a block). A rom's `flags`/`status` value is its status. A `.unh` ROM
// keys on the data after the header, anything else on the whole file unless the DAT's header
// names a headerless skipper; a headered `.nes` entry and the `.unh` entry of the same name
// stem are partners.

#include <string_view>

#include "dat/parse_outcome.h"

namespace marvoc::dat {

ParseOutcome ParseClrmamepro(std::string_view text);

}  // namespace marvoc::dat
