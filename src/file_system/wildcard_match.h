#pragma once
// 8.3 wildcard matching as DOS does it: the pattern and the name are each spread into an 8-char
// name field and a 3-char extension field padded with blanks; "*" fills the rest of its field
// with "?", and "?" matches any character, a padding blank included. So "*.*" matches every
// name, "*.NES" the names with extension NES, and "*" only the names without an extension.

#include <cstdint>
#include <string_view>

namespace marvoc {

// True when `short_name` (an upper-case 8.3 name, or "." or "..") matches `pattern`. Letters
// are compared without regard to the case of a-z.
bool MatchesShortNamePattern(std::string_view pattern, std::string_view short_name);

// A pattern spread into its fields once, for a search that matches it against many names:
// Matches(name) is MatchesShortNamePattern(pattern, name).
class ShortNamePattern {
 public:
  explicit ShortNamePattern(std::string_view pattern);
  bool Matches(std::string_view short_name) const;

 private:
  // The 11 fields in two words, with a mask of the places that must be equal (not "?").
  std::uint64_t wanted_[2] = {};
  std::uint64_t compared_[2] = {};
};

}  // namespace marvoc
