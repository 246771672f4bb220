#pragma once
// How --info --dat adds what the databases know to an image's report: in text, lines after the
// image's facts ("dat: DATABASE: GAME / ROM (how, status)", "header_verdict: differs", the
// differences and the expected bytes); in JSON, members after the image's keys
// ("dat_matches", "header_verdict", "header_entries_disagree", "header_differences",
// "header_expected_nes2", "header_expected_ines"). Names from databases are outside text:
// escaped as every other outside text is. And the summary line at the end of a run.

#include <cstddef>
#include <string>

#include "info/dat_findings.h"
#include "info/dat_tally.h"

namespace marvoc::info {

// The text lines, each ending in a line end.
std::string DatTextLines(const DatFindings& findings);

// The JSON members, each led by a comma, to put before the record's closing brace.
void AppendDatJson(std::string& out, const DatFindings* findings);

// "marvoc: 12 images, 10 matched; headers: 7 right, 2 differ, 3 unknown\n"
std::string DatSummaryLine(const DatTally& tally);

}  // namespace marvoc::info
