#pragma once
// What the loaded databases know of one image read by the scan: every entry it matches, and
// the verdict on its header.
//
// Keys: the whole file (headered entries), the data after the 16-byte header (headerless
// entries; for a file without the iNES magic, the whole file), the ROM after header and
// trainer (NES 2.0 database). Sizes must agree; SHA-1 decides where the entry has it, CRC32
// otherwise. A headered entry whose `header` attribute differs from the file's header is
// found through the CRC32 of its data and confirmed by the SHA-1 of the attribute's bytes
// followed by the file's data, one more read of that file (`rehash`).
//
// The verdict: `right` when every database that speaks of the header agrees with the file,
// `differs` when one does not (with the fields and the expected bytes where it gives them),
// `unknown` when none speaks. Entries that call for different headers set entries_disagree.

#include <functional>
#include <optional>

#include "dat/dat_index.h"
#include "info/dat_findings.h"
#include "info/image_report.h"

namespace marvoc::info {

// Reads the file again and returns the SHA-1 of `header` followed by the file's bytes from 16
// on; empty when the file cannot be read.
using Rehash = std::function<std::optional<dat::Sha1Bytes>(const HeaderBytes& header)>;

// `report` must be ok (possibly headerless). Looks only; changes nothing.
DatFindings MatchImage(const dat::DatSet& set, const ImageReport& report, const Rehash& rehash);

}  // namespace marvoc::info
