#pragma once
// Short (8.3) names for host directory entries. A host name that already is a valid short name
// is shown in upper case; every other one gets a generated alias of the form BASE~N.EXT made of
// characters that can be typed and that name resolution accepts. Aliases are unique within the
// directory and depend only on the set of host names, so they are the same on every run.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvoc {

// True when `host_name` is a valid 8.3 name in any letter case: 1-8 name characters, optionally
// one "." and 1-3 extension characters, no refused character, no wildcard, no blank, no byte of
// 128 or above, not starting with ".".
bool IsValidShortName(std::string_view host_name);

// A short name in a buffer of fixed size: at most 8 name characters, a dot and 3 extension
// characters (an alias of a directory holding millions of names alike may have a longer
// number), zero bytes after them, so that it is hashed and compared as 16 bytes.
struct ShortName {
  char text[15] = {};
  std::uint8_t size = 0;
  std::string_view view() const { return std::string_view(text, size); }
};

// The short names of a directory's entries, as AssignShortNames below gives them, in fixed
// buffers.
std::vector<ShortName> AssignShortNames(std::span<const std::string_view> sorted_host_names);

// The short names of a directory's entries. `sorted_host_names` must be sorted in byte order
// and hold no duplicates; the result holds one short name per host name, in the same order.
// Valid short names keep their upper-case form unless an earlier host name already took it
// (names that differ only in case); all others get aliases. O(n log n).
std::vector<std::string> AssignShortNames(const std::vector<std::string>& sorted_host_names);

}  // namespace marvoc
