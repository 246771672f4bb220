#include "info/dat_match.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dat/database_reader.h"
#include "info/image_bytes.h"
#include "info/reference_digest.h"

namespace marvoc::info {
namespace {

using testing::Body;
using testing::Header;
using testing::Whole;

std::string CrcText(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

std::string Sha1Text(const Sha1Value& sha1) {
  std::string text;
  char pair[3];
  for (const std::uint8_t byte : sha1) {
    std::snprintf(pair, sizeof pair, "%02X", byte);
    text += pair;
  }
  return text;
}

std::string HeaderText(const HeaderBytes& bytes) {
  std::string text;
  char pair[4];
  for (const std::uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", byte);
    text += pair;
  }
  return text;
}

std::string AsText(const HeaderBytes& header) { return std::string(header.begin(), header.end()); }

// A Logiqx rom element for `bytes` as a whole (with the header attribute when given).
std::string LogiqxRom(const std::string& name, std::string_view bytes,
                      const std::optional<HeaderBytes>& header, bool with_sha1 = true) {
  const Digest digest = Whole(bytes);
  std::string rom = "<game name=\"" + name + "\"><rom name=\"" + name + ".nes\" size=\"" +
                    std::to_string(bytes.size()) + "\" crc=\"" + CrcText(digest.crc32) + "\"";
  if (with_sha1) rom += " sha1=\"" + Sha1Text(digest.sha1) + "\"";
  if (header) rom += " header=\"" + HeaderText(*header) + "\"";
  return rom + "/></game>";
}

std::string Logiqx(const std::string& games, bool headerless = false) {
  return std::string("<datafile><header><name>t</name>") +
         (headerless ? "<clrmamepro header=\"No-Intro_NES.xml\"/>" : "") + "</header>" + games +
         "</datafile>";
}

// An image in memory with its keys and a rehash over its own bytes.
struct Image {
  std::string bytes;
  ImageKeys keys;
  int rehashes = 0;

  Image(const HeaderBytes& header, std::string body, dat::HeaderForm form, bool trainer = false)
      : bytes(AsText(header) + body) {
    keys.file_size = bytes.size();
    keys.header = header;
    keys.form = form;
    keys.trainer = trainer;
    keys.file = Whole(bytes);
    keys.data = Whole(bytes.substr(16));
    keys.rom = Whole(bytes.substr(16 + (trainer ? 512 : 0)));
  }
  static Image Headerless(std::string body) {
    Image image(HeaderBytes{}, "", dat::HeaderForm::kArchaic);
    image.bytes = std::move(body);
    image.keys = ImageKeys{};
    image.keys.headerless = true;
    image.keys.file_size = image.bytes.size();
    image.keys.file = image.keys.data = image.keys.rom = Whole(image.bytes);
    return image;
  }
  DatFindings Match(const dat::DatSet& set) {
    return MatchImage(set, keys, [this](const HeaderBytes& header) {
      ++rehashes;
      return Whole(AsText(header) + (keys.headerless ? bytes : bytes.substr(16))).sha1;
    });
  }
};

dat::DatSet SetOf(std::initializer_list<std::string> texts) {
  dat::DatSet set;
  for (const std::string& text : texts) {
    dat::ParseOutcome outcome = dat::ParseDatabase(text);
    EXPECT_TRUE(outcome.ok()) << dat::DescribeError(*outcome.error) << "\n" << text;
    outcome.database.path = "db" + std::to_string(set.databases.size());
    for (dat::DatEntry& entry : outcome.database.entries)
      entry.database = static_cast<std::uint32_t>(set.databases.size());
    set.databases.push_back(std::move(outcome.database));
  }
  set.index.Build(set.databases);
  return set;
}

const HeaderBytes kMmc3 = Header({2, 1, 0x40, 0x08, 0, 0, 0, 0, 0, 0, 0, 1});  // NES 2.0
const HeaderBytes kMmc3Ines = Header({2, 1, 0x40});
const HeaderBytes kWrongMapper = Header({2, 1, 0x10});  // mapper 1

TEST(DatMatch, HeaderAttributeEqualIsRightAndDifferentIsFoundThroughTheData) {
  const std::string body = Body(40960);
  const dat::DatSet set = SetOf({Logiqx(LogiqxRom("Alpha", AsText(kMmc3) + body, kMmc3))});

  Image right(kMmc3, body, dat::HeaderForm::kNes2);
  const DatFindings same = right.Match(set);
  ASSERT_EQ(same.matches.size(), 1u);
  EXPECT_EQ(same.matches[0].kind, MatchKind::kFileSha1);
  EXPECT_EQ(same.matches[0].game, "Alpha");
  EXPECT_EQ(same.verdict, HeaderVerdict::kRight);
  EXPECT_EQ(right.rehashes, 0);  // the whole-file digest settled it

  Image wrong(kWrongMapper, body, dat::HeaderForm::kInes);
  const DatFindings other = wrong.Match(set);
  ASSERT_EQ(other.matches.size(), 1u);
  EXPECT_EQ(other.matches[0].kind, MatchKind::kHeaderAttributeSha1);
  EXPECT_EQ(wrong.rehashes, 1);
  EXPECT_EQ(other.verdict, HeaderVerdict::kDiffers);
  EXPECT_FALSE(other.entries_disagree);
  EXPECT_EQ(other.expected_nes2, kMmc3);
  EXPECT_EQ(other.expected_ines, kMmc3Ines);
  ASSERT_FALSE(other.differences.empty());
  EXPECT_EQ(other.differences[0].field, "mapper");
}

TEST(DatMatch, EntriesSharingAnAttributeShareOneReread) {
  const std::string body = Body(40960, 12);
  const std::string dat = Logiqx(LogiqxRom("Alpha", AsText(kMmc3) + body, kMmc3));
  const dat::DatSet set = SetOf({dat, dat});
  Image image(kWrongMapper, body, dat::HeaderForm::kInes);
  const DatFindings findings = image.Match(set);
  EXPECT_EQ(findings.matches.size(), 2u);
  EXPECT_EQ(image.rehashes, 1);
  EXPECT_FALSE(findings.entries_disagree);  // the same bytes, the same verdict
}

TEST(DatMatch, AConfirmationThatFailsInventsNoMatch) {
  const std::string body = Body(40960);
  const dat::DatSet set = SetOf({Logiqx(LogiqxRom("Alpha", AsText(kMmc3) + body, kMmc3))});
  Image image(kWrongMapper, body, dat::HeaderForm::kInes);
  const DatFindings findings = MatchImage(set, image.keys, [](const HeaderBytes&) {
    return std::optional<Sha1Value>();  // the file could not be read again
  });
  EXPECT_TRUE(findings.matches.empty());
  EXPECT_EQ(findings.verdict, HeaderVerdict::kUnknown);
}

TEST(DatMatch, HeaderlessEntryMatchesTheDataAndSaysNothingOfTheHeader) {
  const std::string body = Body(512 + 16384, 3);  // with a trainer: data keeps it
  const dat::DatSet set = SetOf({Logiqx(LogiqxRom("Beta", body, std::nullopt), true)});
  Image image(Header({1, 0, 0x04}), body, dat::HeaderForm::kInes, /*trainer=*/true);
  const DatFindings findings = image.Match(set);
  ASSERT_EQ(findings.matches.size(), 1u);
  EXPECT_EQ(findings.matches[0].kind, MatchKind::kDataSha1);
  EXPECT_EQ(findings.verdict, HeaderVerdict::kUnknown);
}

std::string Nes20Game(std::string_view rom, const std::string& facts) {
  const Digest digest = Whole(rom);
  return "<!-- Licensed\\Gamma.nes -->\n<game><rom size=\"" + std::to_string(rom.size()) +
         "\" crc32=\"" + CrcText(digest.crc32) + "\" sha1=\"" + Sha1Text(digest.sha1) + "\"/>" +
         facts + "</game>";
}

TEST(DatMatch, Nes20DatabaseJudgesTheFormTheHeaderHas) {
  const std::string trainer = Body(512, 5);
  const std::string rom = Body(32768 + 8192, 6);
  const std::string facts =
      "<trainer size=\"512\"/><prgrom size=\"32768\"/><chrrom size=\"8192\"/>"
      "<prgnvram size=\"8192\"/><pcb mapper=\"4\" mirroring=\"V\" battery=\"1\"/>"
      "<console type=\"0\" region=\"0\"/><expansion type=\"1\"/>";
  const dat::DatSet set = SetOf({"<nes20db>" + Nes20Game(rom, facts) + "</nes20db>"});

  // iNES 1.0 with the right mapper, sizes, mirroring, battery and trainer: right.
  Image ines(Header({2, 1, 0x47}), trainer + rom, dat::HeaderForm::kInes, true);
  const DatFindings right = ines.Match(set);
  ASSERT_EQ(right.matches.size(), 1u);
  EXPECT_EQ(right.matches[0].kind, MatchKind::kRomSha1);
  EXPECT_EQ(right.matches[0].game, "Gamma");
  EXPECT_EQ(right.verdict, HeaderVerdict::kRight)
      << (right.differences.empty() ? "" : right.differences[0].field);

  // NES 2.0 without the save RAM the database gives: differs, in that field alone.
  Image nes2(Header({2, 1, 0x47, 0x08}), trainer + rom, dat::HeaderForm::kNes2, true);
  const DatFindings differs = nes2.Match(set);
  EXPECT_EQ(differs.verdict, HeaderVerdict::kDiffers);
  ASSERT_EQ(differs.differences.size(), 2u);
  EXPECT_EQ(differs.differences[0].field, "prg_nvram_size");
  EXPECT_EQ(differs.differences[1].field, "expansion_device");
  EXPECT_EQ(differs.expected_nes2, Header({2, 1, 0x47, 0x08, 0, 0, 0x70, 0, 0, 0, 0, 1}));
  EXPECT_EQ(differs.expected_ines, Header({2, 1, 0x47}));
}

std::string ClrmameproPair(std::string_view headered) {
  const Digest whole = Whole(headered);
  const Digest data = Whole(headered.substr(16));
  return "clrmamepro ( name x )\ngame ( name \"Delta\"\n rom ( name \"Delta.nes\" size " +
         std::to_string(headered.size()) + " crc " + CrcText(whole.crc32) + " sha1 " +
         Sha1Text(whole.sha1) + " )\n rom ( name \"Delta.unh\" size " +
         std::to_string(headered.size() - 16) + " crc " + CrcText(data.crc32) + " sha1 " +
         Sha1Text(data.sha1) + " )\n)\n";
}

TEST(DatMatch, PairSaysRightOrDiffersWithoutBytes) {
  const std::string body = Body(24576, 7);
  const dat::DatSet set = SetOf({ClrmameproPair(AsText(kMmc3Ines) + body)});

  Image right(kMmc3Ines, body, dat::HeaderForm::kInes);
  const DatFindings same = right.Match(set);
  EXPECT_EQ(same.matches.size(), 2u);  // the whole file and its data
  EXPECT_EQ(same.verdict, HeaderVerdict::kRight);

  Image wrong(kWrongMapper, body, dat::HeaderForm::kInes);
  const DatFindings other = wrong.Match(set);
  ASSERT_EQ(other.matches.size(), 1u);  // the headerless entry only
  EXPECT_EQ(other.matches[0].rom_name, "Delta.unh");
  EXPECT_EQ(other.verdict, HeaderVerdict::kDiffers);
  EXPECT_FALSE(other.expected_nes2);
  EXPECT_FALSE(other.expected_ines);
  EXPECT_TRUE(other.differences.empty());
}

TEST(DatMatch, EntriesWithDifferentHeadersAreSaidToDisagree) {
  const std::string body = Body(40960, 8);
  const HeaderBytes kVertical = Header({2, 1, 0x41});
  const dat::DatSet set = SetOf({Logiqx(LogiqxRom("One", AsText(kMmc3) + body, kMmc3)),
                                 Logiqx(LogiqxRom("Two", AsText(kVertical) + body, kVertical))});
  Image image(kMmc3, body, dat::HeaderForm::kNes2);
  const DatFindings findings = image.Match(set);
  ASSERT_EQ(findings.matches.size(), 2u);
  EXPECT_TRUE(findings.entries_disagree);
  EXPECT_EQ(findings.verdict, HeaderVerdict::kDiffers);
  // One's iNES form is not the other's iNES bytes: no bytes are picked.
  EXPECT_EQ(findings.expected_nes2, kMmc3);  // the only NES 2.0 bytes given
  EXPECT_FALSE(findings.expected_ines);
}

TEST(DatMatch, HeaderlessFileNeverMatchesAWholeFileKey) {
  const std::string body = Body(16400, 9);
  // A headered entry whose whole-file digest is exactly the headerless file's bytes.
  const dat::DatSet set = SetOf({Logiqx(LogiqxRom("Whole", body, std::nullopt)),
                                 Logiqx(LogiqxRom("Data", body, std::nullopt), true)});
  Image image = Image::Headerless(body);
  const DatFindings findings = image.Match(set);
  ASSERT_EQ(findings.matches.size(), 1u);
  EXPECT_EQ(findings.matches[0].game, "Data");
  EXPECT_EQ(findings.verdict, HeaderVerdict::kUnknown);
}

TEST(DatMatch, HeaderlessFileFindsAHeaderedEntryThroughItsAttribute) {
  const std::string body = Body(40960, 10);
  const dat::DatSet set = SetOf({Logiqx(LogiqxRom("Alpha", AsText(kMmc3) + body, kMmc3))});
  Image image = Image::Headerless(body);
  const DatFindings findings = image.Match(set);
  ASSERT_EQ(findings.matches.size(), 1u);
  EXPECT_EQ(findings.matches[0].kind, MatchKind::kHeaderAttributeSha1);
  EXPECT_EQ(findings.verdict, HeaderVerdict::kUnknown);  // no header to judge
  EXPECT_EQ(findings.expected_nes2, kMmc3);
}

TEST(DatMatch, CrcDecidesWhereTheEntryHasNoSha1AndSizeMustAgree) {
  const std::string image_bytes = AsText(kMmc3Ines) + Body(16384, 11);
  const dat::DatSet set =
      SetOf({Logiqx(LogiqxRom("Crc", image_bytes, std::nullopt, /*with_sha1=*/false))});
  Image image(kMmc3Ines, image_bytes.substr(16), dat::HeaderForm::kInes);
  const DatFindings findings = image.Match(set);
  ASSERT_EQ(findings.matches.size(), 1u);
  EXPECT_EQ(findings.matches[0].kind, MatchKind::kFileCrc);
  EXPECT_EQ(MatchKindName(findings.matches[0].kind), "file crc32");
  image.keys.file_size += 1;
  EXPECT_TRUE(image.Match(set).matches.empty());
}

}  // namespace
}  // namespace marvoc::info
