// HostFileSystem's searches: the entries of one directory that a pattern matches, host files
// and the files held in memory alike.

#include "file_system/search_rules.h"
#include "file_system/wildcard_match.h"
#include "linux_fs/host_located.h"
#include "linux_fs/short_names.h"

namespace marvoc {

FsOutcome HostFileSystem::FindFirst(std::string_view full_name, std::uint8_t attribute_mask,
                                    FindCursor& cursor, DirectoryEntry& entry) {
  cursor = FindCursor{};
  Located located;
  FsOutcome outcome = Locate(full_name, located);
  if (outcome != FsOutcome::kOk) return outcome;
  if (located.last.empty()) return FsOutcome::kNoMoreEntries;

  if (!located.at_root) AddOwnEntries(located.last, attribute_mask, cursor.entries);
  cursor.entries.reserve(located.directory.entries().size());
  for (const ShortNamePattern pattern(located.last);
       const HostEntry& host_entry : located.directory.entries()) {
    if (!pattern.Matches(host_entry.short_name)) continue;
    // Whether a file is read-only decides neither its finding nor its listing; Open and Delete
    // ask for it themselves.
    std::uint8_t attributes = located.directory.Attributes(host_entry, false);
    if (IsAdmittedBySearch(attributes, attribute_mask)) {
      cursor.entries.push_back({host_entry.short_name, attributes});
    }
  }
  for (std::string& name : stand_ins_.NamesIn(located.walk.fd())) {
    // A host file that appeared under the name since takes the place of the one kept here.
    if (located.directory.Find(name) != nullptr) continue;
    if (MatchesShortNamePattern(located.last, name) &&
        IsAdmittedBySearch(attribute::kArchive, attribute_mask)) {
      cursor.entries.push_back({std::move(name), attribute::kArchive});
    }
  }
  return FindNext(cursor, entry);
}

FsOutcome HostFileSystem::FindNext(FindCursor& cursor, DirectoryEntry& entry) {
  if (cursor.next >= cursor.entries.size()) return FsOutcome::kNoMoreEntries;
  entry = cursor.entries[cursor.next++];
  return FsOutcome::kOk;
}

}  // namespace marvoc
