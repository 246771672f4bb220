/*
 * Loads databases and answers digest lookups through hash maps that hold positions, not pointers.
 * LoadDatSet numbers each entry with its database's place and builds the index after the last
 * load; Find turns positions back into entries, so the databases must keep their order and
 * contents.
 */
#include "dat/dat_index.h"

#include <zlib.h>

#include <cstring>

#include "dat/database_reader.h"

namespace marvoc::dat {
namespace {

// Takes 8 of the 20 bytes in the machine's byte order, which is enough for a key that stays in
// memory. Different SHA-1s can share a prefix, so Find compares the full digest.
std::uint64_t Sha1Prefix(const Sha1Bytes& sha1) {
  std::uint64_t prefix = 0;
  std::memcpy(&prefix, sha1.data(), sizeof prefix);
  return prefix;
}

std::size_t Slot(KeyKind key) { return static_cast<std::size_t>(key); }

// The CRC32 of the data after the header that makes `header` + data have `whole_crc`:
// CRC32(header + data) = CRC32(header) shifted over the data's length, XOR CRC32(data).
std::uint32_t DataCrcOf(const HeaderBytes& header, std::uint32_t whole_crc,
                        std::uint64_t data_size) {
  const auto header_crc =
      static_cast<std::uint32_t>(::crc32(0, header.data(), static_cast<uInt>(header.size())));
  // Combining with a second CRC of 0 yields just the shifted header CRC; the XOR with the
  // whole-file CRC then cancels the header's share and leaves the data's.
  const auto shifted = static_cast<std::uint32_t>(
      ::crc32_combine64(header_crc, 0, static_cast<z_off64_t>(data_size)));
  return whole_crc ^ shifted;
}

}  // namespace

std::size_t DatIndex::KeyHash::operator()(
    const std::pair<std::uint64_t, std::uint64_t>& key) const {
  // The multiplication wraps modulo 2^64 and spreads the sizes over the high bits; a collision
  // costs only time, since the map compares whole pairs.
  return std::hash<std::uint64_t>()(key.first * 0x9E3779B97F4A7C15ull ^ key.second);
}

void DatIndex::Build(const std::vector<Database>& databases) {
  for (auto& map : by_sha1_) map.clear();
  for (auto& map : by_crc_) map.clear();
  by_data_crc_.clear();
  for (std::uint32_t d = 0; d < databases.size(); ++d) {
    const std::vector<DatEntry>& entries = databases[d].entries;
    for (std::uint32_t e = 0; e < entries.size(); ++e) {
      const DatEntry& entry = entries[e];
      const EntryRef ref{d, e};
      // An entry with a SHA-1 stays out of the CRC map, so a matching CRC32 cannot bring it back
      // when its SHA-1 differs, and Find cannot return it twice.
      if (entry.sha1) {
        by_sha1_[Slot(entry.key)].emplace(std::pair{entry.size, Sha1Prefix(*entry.sha1)}, ref);
      } else if (entry.crc32) {
        by_crc_[Slot(entry.key)].emplace(std::pair{entry.size, std::uint64_t{*entry.crc32}}, ref);
      }
      // The size check keeps the unsigned subtraction from wrapping.
      if (entry.header && entry.crc32 && entry.size >= kHeaderSize) {
        const std::uint64_t data_size = entry.size - kHeaderSize;
        by_data_crc_.emplace(
            std::pair{data_size, std::uint64_t{DataCrcOf(*entry.header, *entry.crc32, data_size)}},
            ref);
      }
    }
  }
}

std::vector<EntryRef> DatIndex::Find(const std::vector<Database>& databases, KeyKind key,
                                     std::uint64_t size, std::uint32_t crc32,
                                     const Sha1Bytes& sha1) const {
  std::vector<EntryRef> found;
  const auto [first, last] = by_sha1_[Slot(key)].equal_range({size, Sha1Prefix(sha1)});
  for (auto it = first; it != last; ++it) {
    const DatEntry& entry = databases[it->second.database].entries[it->second.entry];
    if (*entry.sha1 == sha1) found.push_back(it->second);
  }
  const auto [crc_first, crc_last] = by_crc_[Slot(key)].equal_range({size, crc32});
  for (auto it = crc_first; it != crc_last; ++it) found.push_back(it->second);
  return found;
}

std::vector<EntryRef> DatIndex::FindByDataCrc(std::uint64_t data_size,
                                              std::uint32_t data_crc32) const {
  std::vector<EntryRef> found;
  const auto [first, last] = by_data_crc_.equal_range({data_size, data_crc32});
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  return found;
}

DatSetOutcome LoadDatSet(std::span<const std::string> paths) {
  DatSetOutcome outcome;
  for (const std::string& path : paths) {
    LoadOutcome loaded = LoadDatabase(path);
    if (!loaded.ok()) {
      // All or nothing: databases already loaded are dropped, and the index has not been built
      // yet.
      outcome.set.databases.clear();
      outcome.failed_path = path;
      outcome.error = std::move(loaded.error);
      return outcome;
    }
    const auto place = static_cast<std::uint32_t>(outcome.set.databases.size());
    for (DatEntry& entry : loaded.database.entries) entry.database = place;
    outcome.set.databases.push_back(std::move(loaded.database));
  }
  outcome.set.index.Build(outcome.set.databases);
  return outcome;
}

}  // namespace marvoc::dat
