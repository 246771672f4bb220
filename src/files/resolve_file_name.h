#pragma once
// Name resolution: turns a typed name or pattern into the full name every file operation uses.
// Drive letter (or the current drive), the drive's current directory unless the name starts at
// a separator, a-z upper-cased, refused characters, the 129-character limit, "." and ".."
// components, and the 8.3 rule (a ninth name character gets a "." put in front of it; extension
// characters past three are dropped; a second "." is refused).

#include <cstddef>
#include <string>
#include <string_view>

#include "file_system/file_system.h"

namespace marvoc {

struct ResolvedName {
  std::string full_name;            // "C:\ROMS\GAME.NES"
  bool has_wildcard = false;        // the last component holds "*" or "?"
  std::size_t last_component = 0;   // index in full_name where the last component begins
};

inline constexpr std::size_t kMaxFullNameLength = 129;

// Raises "Bad file name" for the name rules and "Device unavailable" for a drive whose current
// directory cannot be obtained (device faults raise their device errors).
ResolvedName ResolveFileName(FileSystem& file_system, std::string_view name);

}  // namespace marvoc
