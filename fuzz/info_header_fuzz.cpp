// The --info header decoder and report formats on any 16 header bytes, any file size and any
// path bytes.
//
// The input is the 16 header bytes, 8 bytes of file size (little-endian, top bit cleared as no
// file is larger), then the path. Properties: the format follows the rule (nes2 when byte 7
// AND 0x0C is 8, the bits NES 2.0 leaves unused in bytes 12-14 are clear, and byte 9's size
// nibbles are 0 or 0xF or the NES 2.0 sizes, worked out here in 128-bit arithmetic, fit the
// file; ines when that value is 0 and bytes 12-15 are zero; archaic otherwise); the
// emulator_format is there exactly where a size-checking reader's verdict differs, and is that
// verdict; every field lies in its range and the facts a format does not carry are empty; the
// declared size is the sum of its parts; the JSON line parses, names the path (with path_hex
// giving its exact bytes when it is not UTF-8) and has the same keys for every image, and an
// error record has those keys too, all null, and its error; the text block is printable lines.

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "info/header_facts.h"
#include "info/report_format.h"
#include "runtime/printable_text.h"

namespace marvoc::fuzz {
namespace {

using info::HeaderFacts;
using info::HeaderFormat;
using marvoc::HeaderBytes;
using Wide = unsigned __int128;

Wide Nes2Size(std::uint8_t low, std::uint8_t nibble, std::uint64_t unit) {
  if (nibble == 0x0F) return Wide{2u * (low & 3u) + 1} << (low >> 2);
  return Wide{static_cast<std::uint64_t>(nibble) * 256 + low} * unit;
}

void CheckFormatRule(const HeaderBytes& b, std::uint64_t file_size, const HeaderFacts& f) {
  const int bits = b[7] & 0x0C;
  const Wide trainer = (b[6] & 0x04) ? 512 : 0;
  const Wide nes2_declared =
      16 + trainer + Nes2Size(b[4], b[9] & 0x0F, 16384) + Nes2Size(b[5], b[9] >> 4, 8192);
  const bool fits = nes2_declared <= file_size;
  const int console = b[7] & 0x03;
  const bool byte13_clear = console == 1 || (console == 3 ? (b[13] & 0xF0) == 0 : b[13] == 0);
  const bool unused_clear = (b[12] & 0xFC) == 0 && (b[14] & 0xFC) == 0 && byte13_clear;
  const auto ordinary = [](int nibble) { return nibble == 0 || nibble == 0x0F; };
  const bool sizes_believed = (ordinary(b[9] & 0x0F) && ordinary(b[9] >> 4)) || fits;
  const bool nes2 = bits == 0x08 && unused_clear && sizes_believed;
  const bool ines = bits == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0 && b[15] == 0;
  const HeaderFormat expected = nes2   ? HeaderFormat::kNes2
                                : ines ? HeaderFormat::kInes
                                       : HeaderFormat::kArchaic;
  FUZZ_CHECK(f.format == expected, "format %s for byte 7 %02x, size %llu",
             std::string(info::FormatName(f.format)).c_str(), b[7],
             static_cast<unsigned long long>(file_size));
  // A size past 64 bits (exponent form) saturates at the largest one.
  const Wide largest = ~std::uint64_t{0};
  if (nes2) FUZZ_CHECK(Wide{f.declared_size} == std::min(nes2_declared, largest), "nes2 size");
  // What a reader that believes NES 2.0 only where it fits the file takes the header for.
  const HeaderFormat size_checked = bits == 0x08 && fits ? HeaderFormat::kNes2
                                    : ines               ? HeaderFormat::kInes
                                                         : HeaderFormat::kArchaic;
  if (size_checked == f.format) {
    FUZZ_CHECK(!f.emulator_format.has_value(), "emulator_format where the readers agree");
  } else {
    FUZZ_CHECK(f.emulator_format == size_checked, "emulator_format is not the size check's");
  }
}

template <typename T>
void InRange(const std::optional<T>& value, T high, bool present, const char* what) {
  FUZZ_CHECK(value.has_value() == present, "%s present: %d", what, value.has_value());
  if (value) FUZZ_CHECK(*value >= 0 && *value <= high, "%s out of range", what);
}

void CheckFields(const HeaderBytes& b, const HeaderFacts& f) {
  const bool nes2 = f.format == HeaderFormat::kNes2;
  const int mapper_limit = nes2 ? 4095 : f.format == HeaderFormat::kInes ? 255 : 15;
  FUZZ_CHECK(f.mapper >= 0 && f.mapper <= mapper_limit, "mapper %d", f.mapper);
  if (f.format == HeaderFormat::kArchaic) FUZZ_CHECK(f.mapper == b[6] >> 4, "archaic mapper");
  InRange(f.submapper, 15, nes2, "submapper");
  InRange(f.naive_mapper, 255, f.format == HeaderFormat::kArchaic, "naive mapper");
  InRange(f.console_type, 3, f.format != HeaderFormat::kArchaic, "console type");
  InRange(f.timing, 3, nes2, "timing");
  InRange(f.misc_roms, 3, nes2, "misc ROMs");
  InRange(f.expansion_device, 63, nes2, "expansion device");
  const bool vs = nes2 && *f.console_type == 1;
  InRange(f.vs_ppu, 15, vs, "Vs. PPU");
  InRange(f.vs_hardware, 15, vs, "Vs. hardware");
  InRange(f.extended_console_type, 15, nes2 && *f.console_type == 3, "extended console type");
  constexpr std::uint64_t kLargestRam = std::uint64_t{64} << 15;
  InRange(f.prg_ram_size, kLargestRam, nes2, "work RAM");
  InRange(f.prg_nvram_size, kLargestRam, nes2, "save RAM");
  InRange(f.chr_nvram_size, kLargestRam, nes2, "video save RAM");
  FUZZ_CHECK(f.chr_ram_size <= kLargestRam, "video RAM");
  FUZZ_CHECK(f.trainer == ((b[6] & 0x04) != 0) && f.battery == ((b[6] & 0x02) != 0), "flags");
  if (!nes2) {
    FUZZ_CHECK(f.prg_rom_size == b[4] * 16384u && f.chr_rom_size == b[5] * 8192u, "sizes");
    FUZZ_CHECK((f.chr_ram_size == 8192) == (f.chr_rom_size == 0), "video RAM without ROM");
    FUZZ_CHECK(!f.prg_rom_exponent && !f.chr_rom_exponent, "exponent form outside nes2");
  }
  const Wide parts = Wide{16} + (f.trainer ? 512u : 0u) + f.prg_rom_size + f.chr_rom_size;
  FUZZ_CHECK(Wide{f.declared_size} == std::min(parts, Wide{~std::uint64_t{0}}),
             "declared size is not the sum of its parts");
  for (const std::string_view name :
       {info::FormatName(f.format), info::MirroringName(f.mirroring),
        info::ConsoleTypeName(f.console_type.value_or(0)), info::TimingName(f.timing.value_or(0)),
        info::VsPpuName(f.vs_ppu.value_or(0)), info::VsHardwareName(f.vs_hardware.value_or(0)),
        info::ExtendedConsoleTypeName(f.extended_console_type.value_or(0))}) {
    FUZZ_CHECK(!name.empty(), "a nameless value");
  }
}

std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The keys in order, without the path and path_hex (which only some paths have).
std::vector<std::string> KeysOf(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    if (key != "path" && key != "path_hex") keys.push_back(key);
  }
  return keys;
}

void CheckReports(const info::ImageReport& report) {
  const std::string line = info::JsonLine(report);
  FUZZ_CHECK(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1,
             "the JSON object is not one line");
  const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line);
  FUZZ_CHECK(object["status"] == "ok", "status");
  if (IsValidUtf8(report.path)) {
    FUZZ_CHECK(object["path"] == report.path && !object.contains("path_hex"), "UTF-8 path");
  } else {
    FUZZ_CHECK(object.contains("path_hex"), "no path_hex for %s", Printable(report.path).c_str());
    FUZZ_CHECK(Unhex(object["path_hex"]) == report.path, "path_hex does not give the path");
  }
  static const std::vector<std::string> first_keys = KeysOf(object);
  FUZZ_CHECK(KeysOf(object) == first_keys, "keys differ");

  // The same path as an error: the same keys, every fact null, and the error after "status".
  info::ImageReport failed;
  failed.path = report.path;
  failed.error = "not an iNES image: starts with 4e 45 53 1b";
  const nlohmann::ordered_json error_object = nlohmann::ordered_json::parse(info::JsonLine(failed));
  std::vector<std::string> error_keys = KeysOf(error_object);
  FUZZ_CHECK(error_keys.size() > 2 && error_keys[1] == "error", "no error after the status");
  error_keys.erase(error_keys.begin() + 1);
  FUZZ_CHECK(error_keys == first_keys, "an error record's keys differ");
  for (const std::string& key : error_keys) {
    if (key != "path" && key != "status")
      FUZZ_CHECK(error_object[key].is_null(), "%s", key.c_str());
  }

  const std::string block = info::TextBlock(report);
  for (const char c : block) {
    FUZZ_CHECK(c == '\n' || static_cast<unsigned char>(c) >= 0x20, "control byte in text");
  }
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc;
  fuzz::InputReader input(data, size);
  HeaderBytes header;
  for (std::uint8_t& byte : header) byte = input.Byte();
  std::uint64_t file_size = 0;
  for (int i = 0; i < 8; ++i) file_size |= std::uint64_t{input.Byte()} << (8 * i);
  file_size &= ~std::uint64_t{0} >> 1;

  const info::HeaderFacts facts = info::DecodeHeader(header, file_size);
  fuzz::CheckFormatRule(header, file_size, facts);
  fuzz::CheckFields(header, facts);

  info::ImageReport report;
  report.path = input.Rest();
  report.file_size = file_size;
  report.facts = facts;
  fuzz::CheckReports(report);
  return 0;
}
