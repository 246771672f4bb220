#pragma once
// The CRC32 and SHA-1 of an image's sections, from one pass over its bytes. The sections are
// the whole file; the ROM, everything after the header and trainer (what headerless ROM
// databases match on); and within it the program ROM and the video ROM as the header declares
// them, cut short where the file ends. Bytes come in consecutive chunks of any size from
// offset 0; every chunk feeds all the digests it overlaps, so the file is read once.

#include <cstdint>
#include <optional>
#include <span>

#include "info/sha1_context.h"

namespace marvoc::info {

struct Digest {
  std::uint32_t crc32 = 0;
  Sha1Value sha1{};
};

struct ImageDigests {
  Digest file;
  Digest rom;
  Digest data;  // TEMPORARY until the data digests land
  std::optional<Digest> prg;  // empty when the header declares no program ROM
  std::optional<Digest> chr;  // empty when the header declares no video ROM
};

struct SectionBounds {
  std::uint64_t rom_start = 0;  // after the header and the trainer
  std::uint64_t prg_size = 0;
  std::uint64_t chr_size = 0;  // sizes may saturate at the largest value: such ends lie past EOF
};

class ImageHasher {
 public:
  explicit ImageHasher(const SectionBounds& bounds);

  void Feed(std::span<const std::uint8_t> chunk);
  // The digests of everything fed; call once.
  ImageDigests Finish();

 private:
  // A piece of a chunk that lies in one region between the bounds, at offset_.
  void FeedRegion(std::span<const std::uint8_t> part);

  std::uint64_t rom_start_;
  std::uint64_t prg_end_;
  std::uint64_t chr_end_;
  bool has_prg_;
  bool has_chr_;
  std::uint64_t offset_ = 0;

  Sha1Context file_sha1_;
  Sha1Context rom_sha1_;
  Sha1Context chr_sha1_;
  std::optional<Sha1Value> prg_sha1_;  // taken from rom_sha1_ where the program ROM ends
  // CRCs of the regions between the bounds, joined at the end with crc32_combine.
  std::uint32_t head_crc_ = 0;
  std::uint32_t prg_crc_ = 0;
  std::uint32_t chr_crc_ = 0;
  std::uint32_t tail_crc_ = 0;
};

}  // namespace marvoc::info
