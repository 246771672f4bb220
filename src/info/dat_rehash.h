#pragma once
// The extra reads --info --dat makes of a file the first read could not settle: the digest of
// a file without the iNES magic taken whole (it may be headerless data), and the SHA-1 of a
// database's header followed by the file's data (to confirm a headered entry whose header
// differs from the file's). Each reads the file once more through the caller's buffer; only a
// regular file is read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cartridge/header_fields.h"
#include "info/image_hasher.h"

namespace marvoc::info {

struct WholeFile {
  std::uint64_t size = 0;
  Digest digest;
  std::optional<Md5Value> md5;        // when asked for
  std::optional<Sha256Value> sha256;  // when asked for
};
std::optional<WholeFile> DigestWholeFile(const std::string& path, std::span<std::uint8_t> buffer,
                                         ExtraDigests extra = {});

// SHA-1 of `header` followed by the file's bytes from `data_offset` on.
std::optional<Sha1Value> Sha1WithHeader(const std::string& path, std::uint64_t data_offset,
                                        const HeaderBytes& header, std::span<std::uint8_t> buffer);

}  // namespace marvoc::info
