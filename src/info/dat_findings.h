#pragma once
// What the loaded databases know of one image: every entry it matches, and the verdict on its
// header with the opinions it was drawn from (see dat_match.h for how they are found).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_index.h"
#include "dat/header_target.h"

namespace marvoc::info {

enum class HeaderVerdict { kRight, kDiffers, kUnknown };
std::string_view VerdictName(HeaderVerdict verdict);  // "right", "differs", "unknown"

// How an entry was found.
enum class MatchKind {
  kFileSha1,  // whole file, size and SHA-1
  kFileCrc,   // whole file, size and CRC32 (the entry gives no SHA-1)
  kDataSha1,  // data after the header
  kDataCrc,
  kRomSha1,  // ROM after header and trainer
  kRomCrc,
  // The entry's header attribute followed by the file's data: found by CRC32, confirmed by
  // SHA-1 (or by CRC32 alone when the entry gives no SHA-1).
  kHeaderAttributeSha1,
  kHeaderAttributeCrc,
};
std::string_view MatchKindName(MatchKind kind);  // "file sha1", "data crc32", ...

// The entry's names are copied in, so that a report is written from the report alone.
struct DatMatch {
  dat::EntryRef ref;
  MatchKind kind = MatchKind::kFileSha1;
  std::string database;  // the database's path, as given to --dat
  std::string game;
  std::string rom_name;
  std::string status;  // may be empty
};

// Where a verdict came from.
enum class VerdictSource { kHeaderAttribute, kNes20Db, kPair };

struct HeaderOpinion {
  dat::EntryRef ref;  // the entry that gives it
  VerdictSource source = VerdictSource::kNes20Db;
  HeaderVerdict verdict = HeaderVerdict::kUnknown;  // right or differs
  std::vector<dat::FieldDifference> differences;    // kNes20Db and kHeaderAttribute only
  std::optional<HeaderBytes> expected_nes2;         // kHeaderAttribute (when NES 2.0) and kNes20Db
  std::optional<HeaderBytes> expected_ines;         // where the facts fit iNES 1.0
  std::string ines_refusal;                         // why not, when they do not
};

std::string_view VerdictSourceName(VerdictSource source);  // "header attribute", "nes20db", "pair"

struct DatFindings {
  std::vector<DatMatch> matches;
  std::vector<HeaderOpinion> opinions;  // one per entry that speaks of the header
  HeaderVerdict verdict = HeaderVerdict::kUnknown;
  bool entries_disagree = false;  // the opinions expect different bytes, or disagree on verdict
  // The expected bytes when every opinion that gives bytes agrees on them (empty otherwise).
  std::optional<HeaderBytes> expected_nes2;
  std::optional<HeaderBytes> expected_ines;
  std::vector<dat::FieldDifference> differences;  // of the first opinion with a diff
};

}  // namespace marvoc::info
