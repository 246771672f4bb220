#pragma once
// How a name given to the file-system seam is taken apart: the components between separators,
// the entry a component names, and which components can name an entry. Every implementation of
// the seam reads names by these rules, so they answer alike.

#include <string>
#include <string_view>
#include <vector>

namespace marvoc {

// The components of `text` between separators, empty ones included: "A\\B\" gives "A", "",
// "B", "".
std::vector<std::string_view> SplitComponents(std::string_view text);

// The name of the entry a component names. A DOS name is an 8-character name field and a
// 3-character extension field, each padded with blanks, so blanks at the end of a field are
// padding and name nothing: "GAME .NES", "GAME    .NES" and "GAME.NES" are one name, and so
// are "GAME ", "GAME. ", "GAME." and "GAME" (an extension that is empty names nothing, its dot
// neither). A blank before another character of its field is a character of the name:
// "NE W.NES" is a name of its own. A name field of blanks alone names nothing: the entry name is
// empty. Components that begin with a dot ("..", "...") are left as they are, and no other
// component becomes one, so that none turns into a step up. Search patterns follow the same rule (see
// wildcard_match.h), so what a search finds and what an open or a delete reaches agree.
std::string EntryName(std::string_view component);

// `full_name` with each component replaced by its entry name, separators as they are: two full
// names that give the same text name the same entries.
std::string WithEntryNames(std::string_view full_name);

// A component of a full name must name an entry: never empty, never "." or "..", never holding
// a byte a host would read as a separator or terminator.
bool IsPlainComponent(std::string_view component);

// A full name taken apart, each component as the entry name it stands for: the directories to walk
// from the drive's root to the one that holds the last component, and that last component as
// given (a name, a pattern, or empty after a trailing separator).
struct FullNameParts {
  std::vector<std::string> directories;
  std::string last;
};
// `rest` is what follows the full name's "X:"; without a leading separator it is read from
// `current`, the drive's current directory.
FullNameParts SplitFullName(std::string_view rest, const std::vector<std::string>& current);

}  // namespace marvoc
