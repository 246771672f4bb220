#pragma once
// What a search of a directory delivers, the same for every implementation of the seam (see
// FileSystem::FindFirst): ordinary files always, hidden, system and directory entries only on
// request, volume labels never, and a directory below the root names itself "." and its parent
// ".." first.

#include <cstdint>
#include <string_view>
#include <vector>

#include "file_system/file_system.h"

namespace marvoc {

// True when an entry with `attributes` is delivered by a search with `attribute_mask`.
bool IsAdmittedBySearch(std::uint8_t attributes, std::uint8_t attribute_mask);

// Appends the "." and ".." entries of a directory below the root that `pattern` matches and
// `attribute_mask` admits.
void AddOwnEntries(std::string_view pattern, std::uint8_t attribute_mask,
                   std::vector<DirectoryEntry>& entries);

}  // namespace marvoc
