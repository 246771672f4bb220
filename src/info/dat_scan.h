#pragma once
// One walked file read and matched against the databases, as a scan's worker does it for
// --info --dat (and for any command built on its verdicts). Walk with
// PathWalk(paths, /*take_headerless=*/true) so that trees give `*.unh` files too.
//
// A file with the iNES magic is read as --info reads it and `dat` is filled in. A file the
// read refuses (no magic, or shorter than a header) is read once more whole: when a database
// knows those bytes as headerless data, the report is ok with `headerless` set, empty facts,
// and the whole file's digests as file, data and ROM digests; otherwise it stays the error it
// was.

#include <cstdint>
#include <span>
#include <string>

#include "dat/dat_index.h"
#include "info/image_report.h"
#include "info/read_image.h"

namespace marvoc::info {

ImageReport ReadAndMatch(const std::string& path, const dat::DatSet& set,
                         std::span<std::uint8_t> buffer, const ReadOptions& options = {});

// Matches what was read of a member of an archive (ReadArchiveImages with headerless members
// taken): an image as a file is matched, the member read once more from its archive where a
// headered entry's header attribute differs from the member's; a member refused as an image
// and digested whole as a file refused is (ok and `headerless` when a database knows it as
// data, else the error it was).
void MatchMember(ImageReport& report, const dat::DatSet& set, std::span<std::uint8_t> buffer);

}  // namespace marvoc::info
