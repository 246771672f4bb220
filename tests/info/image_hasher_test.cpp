#include "info/image_hasher.h"

#include <gtest/gtest.h>

#include <string>

#include "info/image_bytes.h"
#include "info/reference_digest.h"

namespace marvoc::info {
namespace {

using testing::Bytes;
using testing::Range;
using testing::Whole;

void ExpectDigest(const Digest& actual, const Digest& expected) {
  EXPECT_EQ(actual.crc32, expected.crc32);
  EXPECT_EQ(actual.sha1, expected.sha1);
}

ImageDigests Hash(std::string_view file, const SectionBounds& bounds, std::size_t chunk) {
  ImageHasher hasher(bounds);
  for (std::size_t at = 0; at < file.size(); at += chunk) {
    hasher.Feed(Bytes(file.substr(at, chunk)));
  }
  return hasher.Finish();
}

TEST(ImageHasher, KnownAnswers) {
  // The check values of CRC-32 and SHA-1 ("123456789" and "abc").
  ImageHasher crc_check(SectionBounds{.rom_start = 0, .prg_size = 9, .chr_size = 0});
  crc_check.Feed(Bytes("123456789"));
  EXPECT_EQ(crc_check.Finish().prg->crc32, 0xCBF43926u);
  ImageHasher sha_check(SectionBounds{.rom_start = 16, .prg_size = 0, .chr_size = 0});
  sha_check.Feed(Bytes("0123456789abcdefabc"));
  const Sha1Value abc = sha_check.Finish().rom.sha1;
  const Sha1Value expected = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                              0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  EXPECT_EQ(abc, expected);
}

struct LayoutCase {
  const char* name;
  std::uint64_t rom_start;
  std::uint64_t prg;
  std::uint64_t chr;
  std::size_t file_size;
};

// Every section's digest equals that of its bytes taken alone, whatever the chunks' size and
// wherever the bounds fall in them.
TEST(ImageHasher, SectionsMatchTheirBytesForAnyChunking) {
  const LayoutCase cases[] = {
      {"as declared", 16, 32768, 8192, 16 + 32768 + 8192},
      {"trainer", 16 + 512, 16384, 8192, 528 + 16384 + 8192},
      {"extra tail", 16, 16384, 8192, 16 + 16384 + 8192 + 1000},
      {"short inside chr", 16, 16384, 8192, 16 + 16384 + 100},
      {"short inside prg", 16, 16384, 8192, 16 + 5000},
      {"short inside the trainer", 528, 16384, 0, 200},
      {"no chr", 16, 16384, 0, 16 + 16384},
      {"odd exponent sizes", 16, 24 * 1024 + 3, 7, 16 + 24 * 1024 + 10 + 64},
  };
  for (const LayoutCase& c : cases) {
    const std::string file = testing::Body(c.file_size, 7);
    const SectionBounds bounds{.rom_start = c.rom_start, .prg_size = c.prg, .chr_size = c.chr};
    for (const std::size_t chunk : {1ul, 13ul, 64ul, 4096ul, 1ul << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      const ImageDigests digests = Hash(file, bounds, chunk);
      ExpectDigest(digests.file, Whole(file));
      ExpectDigest(digests.rom, Whole(Range(file, c.rom_start, file.size())));
      ASSERT_TRUE(digests.prg.has_value());
      ExpectDigest(*digests.prg, Whole(Range(file, c.rom_start, c.prg)));
      ASSERT_EQ(digests.chr.has_value(), c.chr > 0);
      if (digests.chr) ExpectDigest(*digests.chr, Whole(Range(file, c.rom_start + c.prg, c.chr)));
    }
  }
}

TEST(ImageHasher, SaturatedSizesReachPastTheEnd) {
  const std::uint64_t huge = ~std::uint64_t{0};
  const std::string file = testing::Body(1000);
  const ImageDigests digests = Hash(file, SectionBounds{16, huge, huge}, 100);
  ExpectDigest(*digests.prg, Whole(Range(file, 16, file.size())));
  ExpectDigest(*digests.chr, Whole(""));
  ExpectDigest(digests.file, Whole(file));
}

}  // namespace
}  // namespace marvoc::info
