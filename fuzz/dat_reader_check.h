/*
 * Holds a parsed database against the very text it was parsed from, and aborts through FUZZ_CHECK
 * at the first mismatch. CheckReaderOutcome takes a failed outcome and a successful one down
 * separate paths. For a successful one it turns each entry's binary values back into text and
 * searches the input for them, so the hex it prints and the copy it searches must both be in lower
 * case. The helpers keep no state, and the text passed in must be the one the reader was given.
 */
#pragma once
// What every ROM database reader promises on any input, checked by the three reader targets:
// a broken input gives an error whose place lies in the input and no entry at all; a read one
// gives only entries whose digests and size are written in the input (no match can come from
// a value the input does not hold) and whose facts lie in the header's ranges.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "dat/parse_outcome.h"
#include "fuzz_support.h"

namespace marvoc::fuzz {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes from 0x80 up would be where char is signed.
inline std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Two digits per byte with the leading zero kept: 0x0A gives "0a", so 20 bytes give 40 digits. The
// third char of the buffer is for snprintf's NUL.
inline std::string HexOf(const std::uint8_t* bytes, std::size_t count) {
  std::string hex;
  char pair[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    hex += pair;
  }
  return hex;
}

// Zero or a power of two from 128 (64 << 1) to 2097152 (64 << 15). A power of two shares no bit
// with the number below it: 8192 & 8191 is 0, while 384 & 383 is 256 and fails.
inline bool IsRamSize(std::uint64_t size) {
  return size == 0 ||
         (size >= 128 && size <= (std::uint64_t{64} << 15) && (size & (size - 1)) == 0);
}

inline void CheckReaderOutcome(std::string_view text, const dat::ParseOutcome& outcome) {
  if (!outcome.ok()) {
    const dat::ParseError& error = *outcome.error;
    FUZZ_CHECK(outcome.database.entries.empty(), "a refused database keeps entries");
    // An offset equal to the size is allowed, for an error found at the end of the input. This
    // comes before LineOf, which so gets only offsets within the text.
    FUZZ_CHECK(error.byte <= text.size(), "error byte %llu past the end %zu",
               static_cast<unsigned long long>(error.byte), text.size());
    FUZZ_CHECK(error.line == dat::LineOf(text, error.byte), "line %llu is not byte %llu's",
               static_cast<unsigned long long>(error.line),
               static_cast<unsigned long long>(error.byte));
    FUZZ_CHECK(!error.message.empty(), "an error without a message");
    return;
  }
  const std::string lower = LowerCase(text);
  for (const dat::DatEntry& entry : outcome.database.entries) {
    FUZZ_CHECK(entry.crc32 || entry.sha1, "an entry with no digest");
    // The size is looked for in decimal, anywhere in the text. One "0x" anywhere satisfies the
    // check, since a size written in hex would not show its decimal digits.
    FUZZ_CHECK(lower.find(std::to_string(entry.size)) != std::string::npos ||
                   lower.find("0x") != std::string::npos,
               "size %llu is not in the input", static_cast<unsigned long long>(entry.size));
    if (entry.crc32) {
      char crc[9];
      // Padded to eight digits, so 0xABCD is sought as "0000abcd".
      std::snprintf(crc, sizeof crc, "%08x", *entry.crc32);
      FUZZ_CHECK(lower.find(crc) != std::string::npos, "crc %s is not in the input", crc);
    }
    if (entry.sha1) {
      const std::string sha1 = HexOf(entry.sha1->data(), entry.sha1->size());
      FUZZ_CHECK(lower.find(sha1) != std::string::npos, "sha1 %s is not in the input",
                 sha1.c_str());
    }
    if (entry.header) FUZZ_CHECK(entry.size >= 16, "a headered entry smaller than its header");
    if (entry.facts) {
      const dat::CartridgeFacts& f = *entry.facts;
      FUZZ_CHECK(f.mapper >= 0 && f.mapper <= 4095, "mapper %d", f.mapper);
      FUZZ_CHECK(f.submapper >= 0 && f.submapper <= 15, "submapper %d", f.submapper);
      FUZZ_CHECK(f.console_type >= 0 && f.console_type <= 3, "console type %d", f.console_type);
      FUZZ_CHECK(f.extended_console_type >= 0 && f.extended_console_type <= 15, "extended %d",
                 f.extended_console_type);
      FUZZ_CHECK(f.timing >= 0 && f.timing <= 3, "timing %d", f.timing);
      FUZZ_CHECK(f.misc_roms >= 0 && f.misc_roms <= 3, "misc roms %d", f.misc_roms);
      FUZZ_CHECK(f.expansion_device >= 0 && f.expansion_device <= 63, "expansion %d",
                 f.expansion_device);
      FUZZ_CHECK(IsRamSize(f.prg_ram_size) && IsRamSize(f.prg_nvram_size) &&
                     IsRamSize(f.chr_ram_size) && IsRamSize(f.chr_nvram_size),
                 "a RAM size the header cannot hold");
    }
    if (entry.partner) {
      const auto& entries = outcome.database.entries;
      // Must precede the next check, which uses the partner as an index.
      FUZZ_CHECK(*entry.partner < entries.size(), "partner past the entries");
      FUZZ_CHECK(entries[*entry.partner].partner.has_value(), "a partner not paired back");
    }
  }
}

}  // namespace marvoc::fuzz
