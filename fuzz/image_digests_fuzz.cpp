// The --info section digests on any file, any section bounds and any chunking of the reads.
//
// The input's first bytes choose the trainer, the program and video ROM sizes (around the
// file's size, so that files short, exact and with a tail all come up, and sometimes
// saturated as an exponent-form size past every file is) and the sizes of the chunks the file
// is fed in; the rest is the file. Property: every digest is that of its section's bytes taken
// in one go (zlib's CRC-32 as the reference); the whole file, the data after the header and the
// ROM are cut short where the file ends, while the program and video ROM digests and byte sums
// are there exactly when their size is not zero and the file holds them whole.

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
  fuzz::Expect(digests.data, fuzz::Range(whole, 16, whole.size()), "data");
  using Wide = unsigned __int128;  // the sections' ends, past 64 bits with saturated sizes
  const Wide prg_end = Wide{bounds.rom_start} + bounds.prg_size;
  const Wide chr_end = prg_end + bounds.chr_size;
  const bool prg_whole = bounds.prg_size > 0 && prg_end <= whole.size();
  const bool chr_whole = bounds.chr_size > 0 && chr_end <= whole.size();
  FUZZ_CHECK(digests.prg.has_value() == prg_whole, "program ROM digest presence");
  FUZZ_CHECK(digests.chr.has_value() == chr_whole, "video ROM digest presence");
  const auto sum16 = [](std::string_view bytes) {
    unsigned sum = 0;
    for (const char c : bytes) sum += static_cast<unsigned char>(c);
    return static_cast<std::uint16_t>(sum);
  };
  if (digests.prg) {
    const std::string_view prg = fuzz::Range(whole, bounds.rom_start, bounds.prg_size);
    fuzz::Expect(*digests.prg, prg, "prg");
    FUZZ_CHECK(digests.prg->sum16 == sum16(prg), "prg sum16");
  }
  if (digests.chr) {
    const std::string_view chr =
        fuzz::Range(whole, static_cast<std::uint64_t>(prg_end), bounds.chr_size);
    fuzz::Expect(*digests.chr, chr, "chr");
    FUZZ_CHECK(digests.chr->sum16 == sum16(chr), "chr sum16");
  }
  return 0;
}
