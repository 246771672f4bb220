#pragma once
// What --info found out about one path: the header's facts and the digests of an image, or the
// reason it is not one.

#include <cstdint>
#include <optional>
#include <string>

#include "info/dat_findings.h"
#include "info/header_facts.h"
#include "info/image_hasher.h"

namespace marvoc::info {

// Where an image lies inside an archive: the member's name as UTF-8 (what the reports show)
// and its bytes as the archive stores them.
struct ArchiveMember {
  std::string name;
  std::string stored_name;
  std::size_t index = 0;  // the entry's place in the archive, from 0, for a second read
  // For a member refused as an image while headerless members are asked for (--dat): the
  // digest of its bytes taken whole, which a database may know as headerless data.
  std::optional<Digest> whole;
};

struct ImageReport {
  std::string path;  // the host path, as given or as found in a scanned directory
  // Set for an image read from a member of the archive at `path` (a file that no command
  // may change in place); empty for a file of its own, and for an archive's own failure.
  std::optional<ArchiveMember> member;
  std::string error;  // empty for an image that was read; else the one-line reason
  std::uint64_t file_size = 0;
  HeaderFacts facts;
  ImageDigests digests;
  // A file without the iNES magic that a database knows as headerless data: its facts are
  // empty and its digests are those of the whole file, as data.
  bool headerless = false;
  std::optional<DatFindings> dat;  // with --dat: what the databases know of it

  bool ok() const { return error.empty(); }
};

}  // namespace marvoc::info
