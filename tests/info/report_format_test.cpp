#include "info/report_format.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "info/image_bytes.h"

namespace marvoc::info {
namespace {

using testing::Header;

ImageReport Report(const HeaderBytes& header, std::uint64_t file_size) {
  ImageReport report;
  report.path = "roms/game.nes";
  report.file_size = file_size;
  report.facts = DecodeHeader(header, file_size);
  return report;
}

std::vector<std::string> KeysOf(const std::string& line) {
  const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line);
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(ReportFormat, TextBlockOfAnArchaicImage) {
  const ImageReport report = Report(
      Header({2, 0, 0x13, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'}), 16 + 32768 + 512 - 40);
  EXPECT_EQ(TextBlock(report),
            "path: roms/game.nes\n"
            "format: archaic\n"
            "header: 4e 45 53 1a 02 00 13 44 69 73 6b 44 75 64 65 21\n"
            "bytes_7_15_hex: 44 69 73 6b 44 75 64 65 21\n"
            "bytes_7_15_text: DiskDude!\n"
            "mapper: 1 (MMC1)\n"
            "naive_mapper: 65\n"
            "prg_rom_size: 32768\n"
            "chr_rom_size: 0\n"
            "chr_ram_size: 8192\n"
            "mirroring: vertical\n"
            "battery: yes\n"
            "trainer: no\n"
            "file_size: 33256\n"
            "declared_size: 32784\n"
            "size_check: 472 bytes extra\n"
            "size_difference: 472\n"
            "crc32: 00000000\n"
            "sha1: 0000000000000000000000000000000000000000\n"
            "data_crc32: 00000000\n"
            "data_sha1: 0000000000000000000000000000000000000000\n"
            "rom_crc32: 00000000\n"
            "rom_sha1: 0000000000000000000000000000000000000000\n");
}

// A cut-short NES 2.0 image: the size check and what a size-checking reader says; the names
// of the mapper and the expansion device beside their numbers; the digests there are.
TEST(ReportFormat, TextBlockOfAShortNes2Image) {
  ImageReport report = Report(Header({2, 1, 0x40, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x01}), 16 + 1000);
  report.digests.file.crc32 = 0x0A0B0C0D;
  report.digests.md5 = Md5Value{0xAB};
  const std::string block = TextBlock(report);
  for (const char* line : {"format: nes2\n", "emulator_format: archaic\n", "mapper: 4 (MMC3)\n",
                           "expansion_device: 1 (Standard NES/Famicom controllers)\n",
                           "size_check: short by 39960 bytes\n", "crc32: 0a0b0c0d\n",
                           "md5: ab000000000000000000000000000000\n"}) {
    EXPECT_NE(block.find(line), std::string::npos) << line << " in\n" << block;
  }
  for (const char* key :
       {"mapper_name", "expansion_device_name", "sha256", "prg_crc32", "chr_sha1", "prg_sum16"}) {
    EXPECT_EQ(block.find(std::string("\n") + key + ":"), std::string::npos) << key;
  }
}

TEST(ReportFormat, JsonKeepsEveryKeyAndNumbers) {
  ImageReport report = Report(Header({1, 1, 0x01, 0x08, 0x10, 0, 0x07}), 100000);
  SectionDigest chr;
  chr.crc32 = 0xABCDEF01;
  chr.sum16 = 0x0BEF;
  report.digests.chr = chr;
  report.digests.sha256 = Sha256Value{0x01, 0x02};
  const nlohmann::json object = nlohmann::json::parse(JsonLine(report));
  EXPECT_EQ(object["status"], "ok");
  EXPECT_EQ(object["format"], "nes2");
  EXPECT_EQ(object["submapper"], 1);
  EXPECT_EQ(object["prg_ram_size"], 8192);
  EXPECT_EQ(object["size_check"], "extra");
  EXPECT_EQ(object["size_difference"], 100000 - 16 - 16384 - 8192);
  EXPECT_EQ(object["chr_crc32"], "abcdef01");
  EXPECT_EQ(object["chr_sum16"], "0BEF");
  EXPECT_EQ(object["sha256"], "0102" + std::string(60, '0'));
  EXPECT_TRUE(object["md5"].is_null());
  EXPECT_TRUE(object["data_md5"].is_null());
  EXPECT_EQ(object["mapper"], 0);
  EXPECT_EQ(object["mapper_name"], "NROM");
  EXPECT_TRUE(object["emulator_format"].is_null());
  EXPECT_EQ(object["expansion_device"], 0);
  EXPECT_EQ(object["expansion_device_name"], "Unspecified");
  EXPECT_TRUE(object["prg_crc32"].is_null());
  EXPECT_TRUE(object["prg_sum16"].is_null());
  EXPECT_TRUE(object["vs_ppu"].is_null());
  EXPECT_FALSE(object.contains("path_hex"));
  EXPECT_FALSE(object.contains("error"));

  const ImageReport same_kind_short = Report(Header({1, 1}), 100);
  const nlohmann::json short_object = nlohmann::json::parse(JsonLine(same_kind_short));
  EXPECT_EQ(short_object["size_check"], "short");
  EXPECT_EQ(short_object["size_difference"], 16 + 16384 + 8192 - 100);
  // Every image object carries the same keys in the same order.
  EXPECT_EQ(KeysOf(JsonLine(report)), KeysOf(JsonLine(same_kind_short)));
}

// An error record has every key of an image record, each null, and its error after "status".
TEST(ReportFormat, ErrorRecordCarriesEveryKey) {
  const ImageReport image = Report(Header({1, 1}), 100);
  ImageReport failed;
  failed.path = "roms/missing.nes";
  failed.error = "no such file";
  const nlohmann::ordered_json object = nlohmann::ordered_json::parse(JsonLine(failed));
  std::vector<std::string> keys = KeysOf(JsonLine(failed));
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[2], "error");
  EXPECT_EQ(object["error"], "no such file");
  EXPECT_EQ(object["status"], "error");
  keys.erase(keys.begin() + 2);
  EXPECT_EQ(keys, KeysOf(JsonLine(image)));
  for (const std::string& key : keys) {
    if (key != "path" && key != "status") {
      EXPECT_TRUE(object[key].is_null()) << key;
    }
  }
}

// Control characters, DEL, C1 controls and the bidirectional marks reach JSON as \u escapes,
// and parse back to themselves.
TEST(ReportFormat, JsonEscapesWhatCouldActOnATerminal) {
  ImageReport report;
  report.path =
      "a\"b\\c\x01\x1B[2J\x7F\xC2\x85\xE2\x80\xAE"
      "d\xE2\x81\xA6.nes";
  report.error = "no such file";
  const std::string line = JsonLine(report);
  EXPECT_NE(line.find(R"("path":"a\"b\\c\u0001\u001b[2J\u007f\u0085\u202ed\u2066.nes")"),
            std::string::npos)
      << line;
  EXPECT_EQ(nlohmann::json::parse(line)["path"], report.path);
  EXPECT_FALSE(nlohmann::json::parse(line).contains("path_hex"));
}

TEST(ReportFormat, PathBytesRoundTrip) {
  ImageReport report;
  report.path = "bad\xFF\xC3(name\x01.nes";
  report.error = "not an iNES image";
  const nlohmann::json object = nlohmann::json::parse(JsonLine(report));
  EXPECT_EQ(object["status"], "error");
  EXPECT_EQ(object["error"], "not an iNES image");
  EXPECT_EQ(object["path"], "bad\xEF\xBF\xBD\xEF\xBF\xBD(name\x01.nes");
  EXPECT_EQ(object["path_hex"], "626164ffc3286e616d65012e6e6573");
  EXPECT_EQ(ErrorLine(report), "marvoc: bad\\xFF\\xC3(name\\x01.nes: not an iNES image\n");
  // The cause can carry an archive library's text, bytes of the archive among them.
  report.error =
      "damaged: 'x\x9B"
      "2J\xC2\x9D'";
  EXPECT_EQ(ErrorLine(report),
            "marvoc: bad\\xFF\\xC3(name\\x01.nes: damaged: 'x\\x9B2J\\xC2\\x9D'\n");

  report.path = "caf\xC3\xA9.nes";
  EXPECT_FALSE(nlohmann::json::parse(JsonLine(report)).contains("path_hex"));
}

}  // namespace
}  // namespace marvoc::info
