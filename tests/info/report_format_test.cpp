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
            "mapper: 1\n"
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
            "rom_crc32: 00000000\n"
            "rom_sha1: 0000000000000000000000000000000000000000\n");
}

TEST(ReportFormat, JsonKeepsEveryKeyAndNumbers) {
  ImageReport report = Report(Header({1, 1, 0x01, 0x08, 0x10, 0, 0x07}), 100000);
  report.digests.chr = Digest{0xABCDEF01, {}};
  const nlohmann::json object = nlohmann::json::parse(JsonLine(report));
  EXPECT_EQ(object["status"], "ok");
  EXPECT_EQ(object["format"], "nes2");
  EXPECT_EQ(object["submapper"], 1);
  EXPECT_EQ(object["prg_ram_size"], 8192);
  EXPECT_EQ(object["size_check"], "extra");
  EXPECT_EQ(object["size_difference"], 100000 - 16 - 16384 - 8192);
  EXPECT_EQ(object["chr_crc32"], "abcdef01");
  EXPECT_TRUE(object["prg_crc32"].is_null());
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

  report.path = "caf\xC3\xA9.nes";
  EXPECT_FALSE(nlohmann::json::parse(JsonLine(report)).contains("path_hex"));
}

}  // namespace
}  // namespace marvoc::info
