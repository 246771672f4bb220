#include "info/image_hasher.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

#include "info/saturating_size.h"

namespace marvoc::info {
namespace {

// The end of the last region, and of a section the header declares past any file.
constexpr std::uint64_t kNoEnd = kSaturatedSize;

// The bytes through libdeflate's CRC-32 (carry-less multiplication: three times zlib's speed
// here); zlib only joins the CRCs of adjacent regions, which it does in logarithmic time.
std::uint32_t Crc(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

std::uint32_t Combine(std::uint32_t first, std::uint32_t second, std::uint64_t second_length) {
  if (second_length == 0) return first;
  return static_cast<std::uint32_t>(
      crc32_combine64(first, second, static_cast<z_off64_t>(second_length)));
}

}  // namespace

ImageHasher::ImageHasher(const SectionBounds& bounds)
    : rom_start_(bounds.rom_start),
      prg_end_(SaturatingAdd(bounds.rom_start, bounds.prg_size)),
      chr_end_(SaturatingAdd(prg_end_, bounds.chr_size)),
      has_prg_(bounds.prg_size > 0),
      has_chr_(bounds.chr_size > 0) {}

void ImageHasher::Feed(std::span<const std::uint8_t> chunk) {
  file_sha1_.Update(chunk);
  // Split the chunk at the section bounds it crosses.
  while (!chunk.empty()) {
    std::uint64_t next_bound = kNoEnd;
    for (const std::uint64_t bound : {rom_start_, prg_end_, chr_end_}) {
      if (bound > offset_) next_bound = std::min(next_bound, bound);
    }
    const std::uint64_t room = next_bound - offset_;
    const std::size_t length = room < chunk.size() ? static_cast<std::size_t>(room) : chunk.size();
    FeedRegion(chunk.first(length));
    chunk = chunk.subspan(length);
  }
}

void ImageHasher::FeedRegion(std::span<const std::uint8_t> part) {
  const std::uint64_t at = offset_;
  offset_ += part.size();
  if (at < rom_start_) {
    head_crc_ = Crc(head_crc_, part);
    return;
  }
  rom_sha1_.Update(part);
  if (at < prg_end_) {
    prg_crc_ = Crc(prg_crc_, part);
    if (offset_ == prg_end_) prg_sha1_ = Sha1Context(rom_sha1_).Finish();
  } else if (at < chr_end_) {
    chr_crc_ = Crc(chr_crc_, part);
    chr_sha1_.Update(part);
  } else {
    tail_crc_ = Crc(tail_crc_, part);
  }
}

ImageDigests ImageHasher::Finish() {
  const std::uint64_t end = offset_;
  const auto length = [end](std::uint64_t from, std::uint64_t to) {
    const std::uint64_t stop = std::min(to, end);
    return stop > from ? stop - from : 0;
  };
  const std::uint64_t prg_length = length(rom_start_, prg_end_);
  const std::uint64_t chr_length = length(prg_end_, chr_end_);
  const std::uint64_t tail_length = length(chr_end_, kNoEnd);

  ImageDigests digests;
  const std::uint32_t rom_crc =
      Combine(Combine(prg_crc_, chr_crc_, chr_length), tail_crc_, tail_length);
  digests.rom.crc32 = rom_crc;
  digests.file.crc32 = Combine(head_crc_, rom_crc, prg_length + chr_length + tail_length);
  if (has_prg_) {
    // A file that ends inside the program ROM: its digest is that of the ROM part there is.
    if (!prg_sha1_) prg_sha1_ = Sha1Context(rom_sha1_).Finish();
    digests.prg = Digest{prg_crc_, *prg_sha1_};
  }
  if (has_chr_) digests.chr = Digest{chr_crc_, chr_sha1_.Finish()};
  digests.rom.sha1 = rom_sha1_.Finish();
  digests.file.sha1 = file_sha1_.Finish();
  return digests;
}

}  // namespace marvoc::info
