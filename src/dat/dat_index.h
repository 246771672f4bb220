#pragma once
// Every loaded database and an index of their entries by (key kind, size, SHA-1) and by (key
// kind, size, CRC32). A headered entry with a `header` attribute is also found by the CRC32 of
// the data after its header, worked out from its own CRC32 and the attribute's bytes
// (crc32_combine), so a file whose header differs from the attribute still finds it.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "dat/dat_entry.h"

namespace marvoc::dat {

struct EntryRef {
  std::uint32_t database;
  std::uint32_t entry;
};

class DatIndex {
 public:
  // Indexes every entry of `databases`: the same databases, unchanged, must be passed to Find.
  void Build(const std::vector<Database>& databases);

  // Entries of kind `key` whose size is `size` and whose SHA-1 is `sha1`, or, for an entry
  // without SHA-1, whose CRC32 is `crc32`.
  std::vector<EntryRef> Find(const std::vector<Database>& databases, KeyKind key,
                             std::uint64_t size, std::uint32_t crc32, const Sha1Bytes& sha1) const;

  // Headered entries with a `header` attribute whose data (after the 16 bytes) would have
  // `data_size` bytes with CRC32 `data_crc32`: candidates to confirm by the SHA-1 of the
  // attribute's bytes followed by the file's data.
  std::vector<EntryRef> FindByDataCrc(std::uint64_t data_size, std::uint32_t data_crc32) const;

 private:
  struct KeyHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const;
  };
  using Map = std::unordered_multimap<std::pair<std::uint64_t, std::uint64_t>, EntryRef, KeyHash>;
  Map by_sha1_[3];   // per KeyKind: (size, first 8 bytes of the SHA-1)
  Map by_crc_[3];    // per KeyKind: (size, CRC32), entries without SHA-1 only
  Map by_data_crc_;  // headered entries with a header attribute: (data size, data CRC32)
};

// The databases of a run, loaded and indexed.
struct DatSet {
  std::vector<Database> databases;
  DatIndex index;
  const DatEntry& entry(EntryRef ref) const { return databases[ref.database].entries[ref.entry]; }
  std::vector<EntryRef> Find(KeyKind key, std::uint64_t size, std::uint32_t crc32,
                             const Sha1Bytes& sha1) const {
    return index.Find(databases, key, size, crc32, sha1);
  }
};

// Loads every path in order; on the first failure, `failed_path` names it and `error` says
// where and why (as LoadOutcome::error), and the set is empty.
struct DatSetOutcome {
  DatSet set;
  std::string failed_path;
  std::string error;
  bool ok() const { return error.empty(); }
};
DatSetOutcome LoadDatSet(std::span<const std::string> paths);

}  // namespace marvoc::dat
