#pragma once
// The values DATs write in their fields, checked strictly: a value that is not what its field
// holds makes the whole database refused rather than an entry that could match the wrong file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cartridge/header_fields.h"
#include "dat/dat_entry.h"

namespace marvoc::dat {

// A decimal size (at most 2^63); empty for anything else. "0x" + hex is taken too (some
// clrmamepro DATs write sizes so).
std::optional<std::uint64_t> ParseSize(std::string_view text);
// A small decimal number in [0, max].
std::optional<int> ParseSmallNumber(std::string_view text, int max);
// A CRC32: exactly 8 hex digits, either letter case.
std::optional<std::uint32_t> ParseCrc32(std::string_view text);
// A SHA-1: exactly 40 hex digits, either letter case.
std::optional<Sha1Bytes> ParseSha1(std::string_view text);
// 16 bytes as 32 hex digits in either letter case, blanks allowed between and around pairs.
std::optional<HeaderBytes> ParseHeaderHex(std::string_view text);
// True for a string of hex digits of length `digits` (md5: 32, sha256: 64).
bool IsHexOfLength(std::string_view text, std::size_t digits);

// A value quoted for an error message, cut to a readable length.
std::string Quoted(std::string_view value);

}  // namespace marvoc::dat
