#include "info/report_format.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "runtime/printable_text.h"

namespace marvoc::info {
namespace {

using Json = nlohmann::ordered_json;

std::string Hex(const std::uint8_t* bytes, std::size_t count, bool spaced) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    if (spaced && i > 0) hex += ' ';
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

std::string CrcHex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", crc);
  return text;
}

std::string Sha1Hex(const Sha1Value& sha1) { return Hex(sha1.data(), sha1.size(), false); }

// Bytes 7-15 as text: printable ASCII as it is, anything else as '.'.
std::string ByteText(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
  }
  return text;
}

// A fact with a value that the report shows as a name, a number, or both.
struct Field {
  std::string_view key;
  Json value;           // null when the format does not carry the fact
  std::string text;     // the text output's value (empty: the JSON value's own text)
  bool in_text = true;  // false for what the text shows within another line
};

std::string NumberAndName(int value, std::string_view name) {
  return std::to_string(value) + " (" + std::string(name) + ")";
}

template <typename T>
Json Optional(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json OptionalName(const std::optional<int>& value, std::string_view (*name)(int)) {
  return value ? Json(std::string(name(*value))) : Json(nullptr);
}

std::string OptionalNumberAndName(const std::optional<int>& value, std::string_view (*name)(int)) {
  return value ? NumberAndName(*value, name(*value)) : std::string();
}

void AddDigest(std::vector<Field>& fields, std::string_view crc_key, std::string_view sha1_key,
               const std::optional<Digest>& digest) {
  fields.push_back({crc_key, digest ? Json(CrcHex(digest->crc32)) : Json(nullptr), ""});
  fields.push_back({sha1_key, digest ? Json(Sha1Hex(digest->sha1)) : Json(nullptr), ""});
}

// Every fact of an image, in the report's order.
std::vector<Field> ImageFields(const ImageReport& report) {
  const HeaderFacts& f = report.facts;
  const bool archaic = f.format == HeaderFormat::kArchaic;
  const std::uint8_t* tail = f.bytes.data() + 7;
  std::vector<Field> fields;
  fields.push_back({"format", std::string(FormatName(f.format)), ""});
  fields.push_back({"header", Hex(f.bytes.data(), f.bytes.size(), false),
                    Hex(f.bytes.data(), f.bytes.size(), true)});
  fields.push_back({"bytes_7_15_hex", archaic ? Json(Hex(tail, 9, false)) : Json(nullptr),
                    archaic ? Hex(tail, 9, true) : ""});
  fields.push_back({"bytes_7_15_text", archaic ? Json(ByteText(tail, 9)) : Json(nullptr), ""});
  fields.push_back({"mapper", f.mapper, ""});
  fields.push_back({"submapper", Optional(f.submapper), ""});
  fields.push_back({"naive_mapper", Optional(f.naive_mapper), ""});
  fields.push_back(
      {"prg_rom_size", f.prg_rom_size,
       std::to_string(f.prg_rom_size) + (f.prg_rom_exponent ? " (exponent form)" : "")});
  fields.push_back({"prg_rom_exponent", f.prg_rom_exponent, "", false});
  fields.push_back(
      {"chr_rom_size", f.chr_rom_size,
       std::to_string(f.chr_rom_size) + (f.chr_rom_exponent ? " (exponent form)" : "")});
  fields.push_back({"chr_rom_exponent", f.chr_rom_exponent, "", false});
  fields.push_back({"chr_ram_size", f.chr_ram_size, ""});
  fields.push_back({"chr_nvram_size", Optional(f.chr_nvram_size), ""});
  fields.push_back({"prg_ram_size", Optional(f.prg_ram_size), ""});
  fields.push_back({"prg_nvram_size", Optional(f.prg_nvram_size), ""});
  fields.push_back({"mirroring", std::string(MirroringName(f.mirroring)), ""});
  fields.push_back({"battery", f.battery, f.battery ? "yes" : "no"});
  fields.push_back({"trainer", f.trainer, f.trainer ? "yes" : "no"});
  fields.push_back({"console_type", OptionalName(f.console_type, ConsoleTypeName), ""});
  fields.push_back({"extended_console_type", Optional(f.extended_console_type),
                    OptionalNumberAndName(f.extended_console_type, ExtendedConsoleTypeName)});
  fields.push_back({"timing", OptionalName(f.timing, TimingName), ""});
  fields.push_back({"vs_ppu", Optional(f.vs_ppu), OptionalNumberAndName(f.vs_ppu, VsPpuName)});
  fields.push_back({"vs_hardware", Optional(f.vs_hardware),
                    OptionalNumberAndName(f.vs_hardware, VsHardwareName)});
  fields.push_back({"misc_roms", Optional(f.misc_roms), ""});
  fields.push_back({"expansion_device", Optional(f.expansion_device), ""});

  const std::uint64_t size = report.file_size;
  const std::uint64_t declared = f.declared_size;
  fields.push_back({"file_size", size, ""});
  fields.push_back({"declared_size", declared, ""});
  const std::uint64_t difference = size > declared ? size - declared : declared - size;
  if (size == declared) {
    fields.push_back({"size_check", "as declared", ""});
  } else if (size < declared) {
    fields.push_back({"size_check", "short", "short by " + std::to_string(difference) + " bytes"});
  } else {
    fields.push_back({"size_check", "extra", std::to_string(difference) + " bytes extra"});
  }
  fields.push_back({"size_difference", difference, ""});

  AddDigest(fields, "crc32", "sha1", report.digests.file);
  AddDigest(fields, "rom_crc32", "rom_sha1", report.digests.rom);
  AddDigest(fields, "prg_crc32", "prg_sha1", report.digests.prg);
  AddDigest(fields, "chr_crc32", "chr_sha1", report.digests.chr);
  return fields;
}

std::string TextOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

std::string TextBlock(const ImageReport& report) {
  std::string block = "path: " + PrintableText(DisplayPath(report)) + "\n";
  for (const Field& field : ImageFields(report)) {
    if (field.value.is_null() || !field.in_text) continue;
    block += field.key;
    block += ": ";
    block += field.text.empty() ? TextOf(field.value) : field.text;
    block += '\n';
  }
  return block;
}

std::string JsonLine(const ImageReport& report) {
  Json object;
  if (!IsValidUtf8(report.path)) {
    object["path_hex"] =
        Hex(reinterpret_cast<const std::uint8_t*>(report.path.data()), report.path.size(), false);
  }
  if (report.member) {
    const std::string& stored = report.member->stored_name;
    object["member"] = report.member->name;
    object["member_hex"] =
        Hex(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size(), false);
  }
  object["status"] = report.ok() ? "ok" : "error";
  if (!report.ok()) {
    object["error"] = report.error;
  } else {
    for (Field& field : ImageFields(report))
      object[std::string(field.key)] = std::move(field.value);
  }
  // The path, from outside, goes first and with its controls escaped; replacement keeps an
  // invalid path printable, and "path_hex" carries its exact bytes.
  std::string line = "{\"path\":";
  AppendJsonString(line, report.path);
  const std::string rest = object.dump(-1, ' ', false, Json::error_handler_t::replace);
  line += "," + rest.substr(1);
  return line + "\n";
}

std::string ErrorLine(const ImageReport& report) {
  return "marvoc: " + PrintableText(DisplayPath(report)) + ": " + report.error + "\n";
}

std::string DisplayPath(const ImageReport& report) {
  return report.member ? report.path + "#" + report.member->name : report.path;
}

}  // namespace marvoc::info
