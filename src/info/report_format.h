#pragma once
// How an --info report is written, straight into text (no document tree: the scan formats
// reports on its worker threads, and each is a pure function of its ImageReport). Text: a block
// of "key: value" lines for an image, keys in a fixed order, a fact without a value left out,
// a number with a published name shown with the name beside it ("mapper: 4 (MMC3)"). JSON
// Lines: one object per path with the same keys, for an error too (every key present, null
// where there is no value; an error record adds "error" and has every fact null), numbers as
// numbers, digests as lower-case hex (the 16-bit sums in upper case, as the NES 2.0 database
// writes them), and "status" "ok" or "error". A path that is not valid UTF-8 is given with
// U+FFFD in place of each bad sequence in "path" and with its exact bytes in hex in
// "path_hex". An image inside an archive has the archive's path in "path", the member's name
// (UTF-8) in "member" and the name's bytes as the archive stores them in "member_hex"; the text
// writes it ARCHIVE#MEMBER.

#include <string>
#include <string_view>

#include "info/image_report.h"

namespace marvoc::info {

// The text block of an image read, ending in a line end (the caller puts the blank line
// between blocks).
std::string TextBlock(const ImageReport& report);

// One JSON object and a line end, for an image or an error.
std::string JsonLine(const ImageReport& report);

// The path as the text output writes it: ARCHIVE#MEMBER for an archive's member, unescaped.
std::string DisplayPath(const ImageReport& report);

// The one line on standard error for a path that is not an image.
std::string ErrorLine(const ImageReport& report);

}  // namespace marvoc::info
