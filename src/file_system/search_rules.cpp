/*
 * Decides from attribute bits and a mask which directory entries a search delivers, and puts the
 * "." and ".." entries through that same rule.
 */
#include "file_system/search_rules.h"

#include "file_system/wildcard_match.h"

namespace marvoc {

bool IsAdmittedBySearch(std::uint8_t attributes, std::uint8_t attribute_mask) {
  constexpr std::uint8_t kOnRequest =
      attribute::kHidden | attribute::kSystem | attribute::kDirectory;
  // A hidden directory (2 + 16) under mask 16 leaves bit 2 over and is refused; read-only and
  // archive bits play no part.
  return (attributes & attribute::kVolumeLabel) == 0 &&
         (attributes & kOnRequest & ~attribute_mask) == 0;
}

void AddOwnEntries(std::string_view pattern, std::uint8_t attribute_mask,
                   std::vector<DirectoryEntry>& entries) {
  if (!IsAdmittedBySearch(attribute::kDirectory, attribute_mask)) return;
  for (const char* own : {".", ".."}) {
    if (MatchesShortNamePattern(pattern, own)) entries.push_back({own, attribute::kDirectory});
  }
}

}  // namespace marvoc
