#pragma once
// The text --fix-headers prints: a block per image that is (or would be) changed on standard
// output, and the counts of the run for the summary line on standard error.

#include <cstddef>
#include <string>

#include "repair/fix_plan.h"

namespace marvoc::repair {

// The 16 bytes as upper-case hex pairs separated by blanks.
std::string HeaderHex(const HeaderBytes& bytes);

// The path, the old and the new bytes and the fields that change, one per line (indented);
// `outcome` (when not empty) is a last line saying what became of it.
std::string ChangeBlock(const std::string& path, const PlannedFix& plan,
                        const std::string& outcome);

struct FixCounts {
  std::size_t images = 0;  // files read as images (headerless data included)
  std::size_t right = 0;
  std::size_t to_change = 0;  // dry run: would change; with --write: changed
  std::size_t refused = 0;
  std::size_t not_written = 0;  // --write: a step failed, the image is as it was (or put back)
  std::size_t no_bytes = 0;     // differs, but no database gives the bytes
  std::size_t no_header_known = 0;
  std::size_t headerless = 0;
  std::size_t unknown = 0;
  std::size_t not_images = 0;  // files or folders that could not be read as images
};

// "marvoc: --fix-headers: ..." with every count, newline included.
std::string SummaryLine(const FixCounts& counts, bool write);

}  // namespace marvoc::repair
