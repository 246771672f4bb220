// The --info section digests on any file, any section bounds and any chunking of the reads.
//
// The input's first bytes choose the trainer, the program and video ROM sizes (around the
// file's size, so that files short, exact and with a tail all come up, and sometimes
// saturated as an exponent-form size past every file is) and the sizes of the chunks the file
// is fed in; the rest is the file. Property: every digest is that of its section's bytes taken
// in one go (zlib's CRC-32 as the reference), sections cut short where the file ends, and the
// program and video ROM digests are there exactly when their size is not zero.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "info/image_hasher.h"
#include "info/reference_digest.h"

namespace marvoc::fuzz {
namespace {

using info::Digest;
using info::testing::Bytes;
using info::testing::Range;
using info::testing::Whole;

void Expect(const Digest& actual, std::string_view bytes, const char* what) {
  const Digest expected = Whole(bytes);
  FUZZ_CHECK(actual.crc32 == expected.crc32, "%s CRC-32 %08x, expected %08x", what, actual.crc32,
             expected.crc32);
  FUZZ_CHECK(actual.sha1 == expected.sha1, "%s SHA-1", what);
}

std::uint64_t SectionSize(InputReader& input, int around) {
  if (input.Range(0, 15) == 0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(input.Range(0, around));
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc;
  fuzz::InputReader input(data, size);
  const bool trainer = input.Bool();
  const int around = static_cast<int>(std::min<std::size_t>(size, 4096)) + 64;
  const info::SectionBounds bounds{
      .rom_start = 16u + (trainer ? 512u : 0u),
      .prg_size = fuzz::SectionSize(input, around),
      .chr_size = fuzz::SectionSize(input, around),
  };
  std::vector<std::size_t> chunks;
  const int chunk_count = input.Range(1, 8);
  for (int i = 0; i < chunk_count; ++i)
    chunks.push_back(static_cast<std::size_t>(input.Range(1, 700)));
  const std::string file = input.Rest();

  info::ImageHasher hasher(bounds);
  std::size_t at = 0;
  for (std::size_t i = 0; at < file.size(); ++i) {
    const std::size_t length = std::min(chunks[i % chunks.size()], file.size() - at);
    hasher.Feed(fuzz::Bytes(std::string_view(file).substr(at, length)));
    at += length;
  }
  const info::ImageDigests digests = hasher.Finish();

  const std::string_view whole = file;
  fuzz::Expect(digests.file, whole, "file");
  fuzz::Expect(digests.rom, fuzz::Range(whole, bounds.rom_start, whole.size()), "rom");
  FUZZ_CHECK(digests.prg.has_value() == (bounds.prg_size > 0), "program ROM digest presence");
  FUZZ_CHECK(digests.chr.has_value() == (bounds.chr_size > 0), "video ROM digest presence");
  if (digests.prg) {
    fuzz::Expect(*digests.prg, fuzz::Range(whole, bounds.rom_start, bounds.prg_size), "prg");
  }
  if (digests.chr) {
    const std::uint64_t chr_start =
        bounds.prg_size > whole.size() ? whole.size() : bounds.rom_start + bounds.prg_size;
    fuzz::Expect(*digests.chr, fuzz::Range(whole, chr_start, bounds.chr_size), "chr");
  }
  return 0;
}
