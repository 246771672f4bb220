#pragma once
// How a name given to the file-system seam is taken apart: the components between separators,
// a trailing dot that names no extension, and which components can name an entry. Every
// implementation of the seam reads names by these rules, so they answer alike.

#include <string>
#include <string_view>
#include <vector>

namespace marvoc {

// The components of `text` between separators, empty ones included: "A\\B\" gives "A", "",
// "B", "".
std::vector<std::string_view> SplitComponents(std::string_view text);

// "GAME." is GAME with an empty extension: the dot names nothing. Components that begin with a
// dot ("..", "...") are left as they are, so that none turns into a step up.
std::string_view WithoutEmptyExtension(std::string_view component);

// A component of a full name must name an entry: never empty, never "." or "..", never holding
// a byte a host would read as a separator or terminator.
bool IsPlainComponent(std::string_view component);

// A full name taken apart, each component without an empty extension: the directories to walk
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
