#pragma once
// What the loaded databases know of one image read by the scan: every entry it matches, and
// the verdict on its header.
//
// Keys: the whole file (headered entries), the data after the 16-byte header (headerless
// entries; for a file without the iNES magic, the whole file), the ROM after header and
// trainer (NES 2.0 database). Sizes must agree; SHA-1 decides where the entry has it, CRC32
// otherwise. A headered entry whose `header` attribute differs from the file's header is
// found through the CRC32 of its data and confirmed by the SHA-1 of the attribute's bytes
// followed by the file's data, one more read of that file (`rehash`). A file without a header
// never matches a headered entry by its whole-file key.
//
// The verdict: `right` when every entry that speaks of the header agrees with the file,
// `differs` when one does not (with the fields, and the expected bytes where it gives them),
// `unknown` when none speaks, and always for a file without a header. Entries that call for
// different bytes, or give different verdicts, set entries_disagree.

#include <functional>
#include <optional>

#include "dat/dat_index.h"
#include "info/dat_findings.h"
#include "info/image_hasher.h"
#include "info/image_report.h"

namespace marvoc::info {

// The keys of one image.
struct ImageKeys {
  std::uint64_t file_size = 0;
  HeaderBytes header{};  // the file's first 16 bytes; unused when headerless
  dat::HeaderForm form = dat::HeaderForm::kArchaic;
  bool headerless = false;  // no iNES magic: the whole file is the data
  bool trainer = false;
  Digest file;  // the whole file
  Digest data;  // from byte 16 on (headerless: the whole file)
  Digest rom;   // after the header and the trainer (headerless: the whole file)
};

// The keys of an ok report (data from its data digests).
ImageKeys KeysOf(const ImageReport& report);

// Reads the file again and returns the SHA-1 of `header` followed by the file's data (from
// byte 16, or the whole file when it has no header); empty when the file cannot be read.
using Rehash = std::function<std::optional<Sha1Value>(const HeaderBytes& header)>;

// Looks only; changes nothing.
DatFindings MatchImage(const dat::DatSet& set, const ImageKeys& keys, const Rehash& rehash);

}  // namespace marvoc::info
