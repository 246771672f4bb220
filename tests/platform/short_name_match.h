#pragma once
// Classic DOS matching of an 8.3 pattern against an 8.3 name. Both are split at their first "."
// into a name part (8) and an extension part (3), each padded with blanks; a "*" fills the rest
// of its part with "?", and a "?" matches any character or the absence of one. So "*.NES"
// matches every name with the extension NES, "*.*" matches everything, and "*" matches only
// names without an extension. Letters are compared without regard to case.

#include <string_view>

namespace marvoc {

bool MatchesShortName(std::string_view pattern, std::string_view name);

}  // namespace marvoc
