/*
 * Checks that database entries are found by size and digest, and that a set of files loads as a
 * whole or not at all. Texts go through the parser, each entry is stamped with its database's
 * position, and the index is built from the result. Lookups receive the same vector the index was
 * built from. The last test takes the path through files on disk instead.
 */
#include "dat/dat_index.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "dat/database_reader.h"
#include "dat/field_values.h"

namespace marvoc::dat {
namespace {

std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::vector<Database> Parsed(std::initializer_list<std::string> texts) {
  std::vector<Database> databases;
  for (const std::string& text : texts) {
    ParseOutcome outcome = ParseDatabase(text);
    EXPECT_TRUE(outcome.ok()) << DescribeError(*outcome.error);
    // The position is read before the push, so entries of the first text get 0 and those of the
    // second get 1.
    for (DatEntry& entry : outcome.database.entries)
      entry.database = static_cast<std::uint32_t>(databases.size());
    databases.push_back(std::move(outcome.database));
  }
  return databases;
}

// The two digests differ only in their last digit, so a match on part of the digest would show up.
const Sha1Bytes kSha1 = *ParseSha1("0123456789abcdef0123456789abcdef01234567");
const Sha1Bytes kOther = *ParseSha1("0123456789abcdef0123456789abcdef01234568");

TEST(DatIndex, Sha1DecidesWhereGivenCrcOtherwiseAndSizeAlways) {
  const auto databases = Parsed({
      "<datafile><game name=\"a\"><rom name=\"a\" size=\"100\" crc=\"00000001\" "
      "sha1=\"0123456789abcdef0123456789abcdef01234567\"/></game>"
      "<game name=\"b\"><rom name=\"b\" size=\"100\" crc=\"00000002\"/></game></datafile>",
  });
  DatIndex index;
  index.Build(databases);
  // The SHA-1 decides even when the CRC32 disagrees; without SHA-1 the CRC32 does.
  EXPECT_EQ(index.Find(databases, KeyKind::kWholeFile, 100, 0x99, kSha1).size(), 1u);
  // Size and CRC32 fit game a, but its SHA-1 differs; the CRC32 is no fallback for an entry that
  // has a SHA-1.
  EXPECT_TRUE(index.Find(databases, KeyKind::kWholeFile, 100, 0x01, kOther).empty());
  const auto by_crc = index.Find(databases, KeyKind::kWholeFile, 100, 0x02, kOther);
  ASSERT_EQ(by_crc.size(), 1u);
  EXPECT_EQ(by_crc[0].entry, 1u);
  EXPECT_TRUE(index.Find(databases, KeyKind::kWholeFile, 101, 0x02, kOther).empty());
  EXPECT_TRUE(index.Find(databases, KeyKind::kData, 100, 0x02, kSha1).empty());
}

TEST(DatIndex, HeaderedEntryFoundByTheCrcOfItsData) {
  // The explicit length keeps the zero bytes, at which a plain literal would be cut.
  const std::string header("NES\x1A\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  const std::string data(40960, '\x5A');
  const std::string dat = "<datafile><game name=\"g\"><rom name=\"g.nes\" size=\"40976\" crc=\"" +
                          [](std::uint32_t crc) {
                            char text[9];
                            std::snprintf(text, sizeof text, "%08X", crc);
                            return std::string(text);
                          }(Crc(header + data)) +
                          "\" header=\"4E 45 53 1A 02 01 01 00 00 00 00 00 00 00 00 00\"/>"
                          "</game></datafile>";
  const auto databases = Parsed({dat});
  DatIndex index;
  index.Build(databases);
  // The text holds only the CRC32 of all 40976 bytes and the 16 header bytes, so the value for the
  // 40960 bytes after them has to be derived.
  EXPECT_EQ(index.FindByDataCrc(40960, Crc(data)).size(), 1u);
  EXPECT_TRUE(index.FindByDataCrc(40960, Crc(data) ^ 1).empty());
  EXPECT_TRUE(index.FindByDataCrc(40961, Crc(data)).empty());
}

TEST(DatIndex, LoadSetStopsAtTheFirstBrokenFile) {
  const std::string good = ::testing::TempDir() + "marvoc_good.dat";
  const std::string bad = ::testing::TempDir() + "marvoc_bad.dat";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  std::ofstream(good) << "clrmamepro ( name x )\ngame ( name g rom ( name g.nes size 16 crc "
                         "00000001 ) )\n";
  std::ofstream(bad) << "<datafile>\n<game>\n</datafile>\n";
  const std::vector<std::string> both = {good, bad};
  const DatSetOutcome failed = LoadDatSet(both);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.failed_path, bad);
  EXPECT_NE(failed.error.find("line 3"), std::string::npos) << failed.error;
  // The good file came first, yet nothing of it is kept.
  EXPECT_TRUE(failed.set.databases.empty());
  const std::vector<std::string> one = {good, good};
  const DatSetOutcome loaded = LoadDatSet(one);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  ASSERT_EQ(loaded.set.databases.size(), 2u);
  EXPECT_EQ(loaded.set.databases[1].entries[0].database, 1u);
  // Loading one path twice gives two databases, each with its own hit; the entries have no SHA-1,
  // so CRC32 1 decides.
  EXPECT_EQ(loaded.set.Find(KeyKind::kWholeFile, 16, 1, kSha1).size(), 2u);
  std::remove(good.c_str());
  std::remove(bad.c_str());
}

}  // namespace
}  // namespace marvoc::dat
