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

std::uint16_t Sum16(std::string_view bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return static_cast<std::uint16_t>(sum);
}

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
  ImageHasher crc_check(SectionBounds{.rom_start = 16, .prg_size = 9, .chr_size = 0});
  crc_check.Feed(Bytes("0123456789abcdef123456789"));
  const ImageDigests check = crc_check.Finish();
  EXPECT_EQ(check.prg->crc32, 0xCBF43926u);
  EXPECT_EQ(check.prg->sum16, 9 * 0x30 + 45);  // '1'..'9'
  EXPECT_EQ(check.data.crc32, 0xCBF43926u);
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
      ExpectDigest(digests.data, Whole(Range(file, 16, file.size())));
      // A section the file holds whole has its digest and sum; one cut short has neither.
      const bool prg_whole = c.rom_start + c.prg <= file.size();
      const bool chr_whole = c.chr > 0 && c.rom_start + c.prg + c.chr <= file.size();
      ASSERT_EQ(digests.prg.has_value(), prg_whole);
      if (digests.prg) {
        ExpectDigest(*digests.prg, Whole(Range(file, c.rom_start, c.prg)));
        EXPECT_EQ(digests.prg->sum16, Sum16(Range(file, c.rom_start, c.prg)));
      }
      ASSERT_EQ(digests.chr.has_value(), chr_whole);
      if (digests.chr) {
        ExpectDigest(*digests.chr, Whole(Range(file, c.rom_start + c.prg, c.chr)));
        EXPECT_EQ(digests.chr->sum16, Sum16(Range(file, c.rom_start + c.prg, c.chr)));
      }
      EXPECT_FALSE(digests.md5 || digests.sha256 || digests.data_md5 || digests.data_sha256);
    }
  }
}

TEST(ImageHasher, SaturatedSizesReachPastTheEnd) {
  const std::uint64_t huge = ~std::uint64_t{0};
  const std::string file = testing::Body(1000);
  const ImageDigests digests = Hash(file, SectionBounds{16, huge, huge}, 100);
  EXPECT_FALSE(digests.prg.has_value());
  EXPECT_FALSE(digests.chr.has_value());
  ExpectDigest(digests.file, Whole(file));
  ExpectDigest(digests.rom, Whole(Range(file, 16, file.size())));
}

// MD5 and SHA-256 on request, of the whole file and of everything after the header (the
// trainer included); the RFC 1321 and FIPS 180-2 check values for "abc".
TEST(ImageHasher, Md5AndSha256WhenAsked) {
  ImageHasher hasher(SectionBounds{.rom_start = 16 + 3, .prg_size = 0, .chr_size = 0},
                     ExtraDigests{.md5 = true, .sha256 = true});
  hasher.Feed(Bytes("0123456789abcdef"));
  hasher.Feed(Bytes("abc"));
  const ImageDigests digests = hasher.Finish();
  const Md5Value abc_md5 = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                            0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(digests.data_md5, abc_md5);
  ASSERT_TRUE(digests.data_sha256.has_value());
  EXPECT_EQ((*digests.data_sha256)[0], 0xba);
  EXPECT_EQ((*digests.data_sha256)[31], 0xad);
  EXPECT_TRUE(digests.md5.has_value() && digests.sha256.has_value());
  EXPECT_NE(digests.md5, digests.data_md5);
  // The trainer is in the data, not in the ROM.
  ExpectDigest(digests.data, Whole("abc"));
  ExpectDigest(digests.rom, Whole(""));
}

}  // namespace
}  // namespace marvoc::info
