#include "info/report_format.h"

#include <charconv>
#include <optional>
#include <span>

#include "info/published_names.h"
#include "runtime/hex_text.h"
#include "runtime/printable_text.h"

namespace marvoc::info {
namespace {

// A number's bytes from the most significant down, as its hex digits are read.
template <typename Number>
std::string NumberHex(Number value, bool upper = false) {
  std::uint8_t bytes[sizeof(Number)];
  for (std::size_t i = 0; i < sizeof(Number); ++i) {
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * (sizeof(Number) - 1 - i)));
  }
  return HexText(bytes, false, upper);
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bytes 7-15 as text: printable ASCII as it is, anything else as '.'.
std::string ByteText(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
  }
  return text;
}

std::string NumberAndName(int value, std::string_view name) {
  return std::to_string(value) + " (" + std::string(name) + ")";
}

// Writes the report's facts one by one as text lines ("key: value", a fact without a value
// left out) or as the members of a JSON object (every key, null where there is no value).
// With `nulls_only` every fact is written as null: an error record's keys.
class ReportWriter {
 public:
  enum class Form { kText, kJson };

  ReportWriter(Form form, std::string& out, bool nulls_only = false)
      : form_(form), out_(out), nulls_only_(nulls_only) {}
  // A writer into the same output that writes every fact as null.
  ReportWriter NullsOnly() const { return ReportWriter(form_, out_, true); }

  void Null(std::string_view key) {
    if (form_ == Form::kJson) Key(key), out_ += "null";
  }
  // `text`: what the text line shows instead of the value (empty: the value itself);
  // `in_text` false for a fact the text shows within another line.
  void String(std::string_view key, std::string_view value, std::string_view text = {},
              bool in_text = true) {
    if (nulls_only_) return Null(key);
    if (form_ == Form::kJson) {
      Key(key);
      AppendJsonString(out_, value);
    } else if (in_text) {
      Line(key, text.empty() ? value : text);
    }
  }
  void Number(std::string_view key, std::uint64_t value, std::string_view text = {},
              bool in_text = true) {
    if (nulls_only_) return Null(key);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    if (form_ == Form::kJson) {
      Key(key);
      out_ += number;
    } else if (in_text) {
      Line(key, text.empty() ? number : text);
    }
  }
  void Bool(std::string_view key, bool value, bool in_text = true) {
    if (nulls_only_) return Null(key);
    if (form_ == Form::kJson) {
      Key(key);
      out_ += value ? "true" : "false";
    } else if (in_text) {
      Line(key, value ? "yes" : "no");
    }
  }

  void OptionalString(std::string_view key, const std::optional<std::string_view>& value,
                      bool in_text = true) {
    value ? String(key, *value, {}, in_text) : Null(key);
  }
  void OptionalString(std::string_view key, const std::optional<std::string>& value) {
    value ? String(key, *value) : Null(key);
  }
  template <typename T>
  void OptionalNumber(std::string_view key, const std::optional<T>& value) {
    value ? Number(key, static_cast<std::uint64_t>(*value)) : Null(key);
  }
  // A number the text shows with its name beside it.
  void NamedNumber(std::string_view key, const std::optional<int>& value,
                   const std::optional<std::string_view>& name) {
    if (!value) return Null(key);
    Number(key, static_cast<std::uint64_t>(*value), name ? NumberAndName(*value, *name) : "");
  }

 private:
  void Key(std::string_view key) {
    out_ += ',';
    AppendJsonString(out_, key);
    out_ += ':';
  }
  void Line(std::string_view key, std::string_view value) {
    out_ += key;
    out_ += ": ";
    out_ += value;
    out_ += '\n';
  }

  Form form_;
  std::string& out_;
  bool nulls_only_;
};

template <typename Value>
std::optional<std::string> HexOf(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  return HexText(*value);
}

void HeaderFields(const HeaderFacts& f, ReportWriter& w) {
  const bool archaic = f.format == HeaderFormat::kArchaic;
  const std::span<const std::uint8_t> tail = std::span(f.bytes).subspan(7);
  if (f.emulator_format) {
    w.String("emulator_format", FormatName(*f.emulator_format));
  } else {
    w.Null("emulator_format");
  }
  w.String("header", HexText(f.bytes), HexText(f.bytes, true));
  if (archaic) {
    w.String("bytes_7_15_hex", HexText(tail), HexText(tail, true));
    w.String("bytes_7_15_text", ByteText(tail));
  } else {
    w.Null("bytes_7_15_hex");
    w.Null("bytes_7_15_text");
  }
  const std::optional<std::string_view> mapper_name = MapperName(f.mapper);
  w.NamedNumber("mapper", f.mapper, mapper_name);
  w.OptionalString("mapper_name", mapper_name, false);
  w.OptionalNumber("submapper", f.submapper);
  w.OptionalNumber("naive_mapper", f.naive_mapper);
}

void MemoryFields(const HeaderFacts& f, ReportWriter& w) {
  const auto exponent = [](std::uint64_t size, bool exponent_form) {
    return std::to_string(size) + (exponent_form ? " (exponent form)" : "");
  };
  w.Number("prg_rom_size", f.prg_rom_size, exponent(f.prg_rom_size, f.prg_rom_exponent));
  w.Bool("prg_rom_exponent", f.prg_rom_exponent, false);
  w.Number("chr_rom_size", f.chr_rom_size, exponent(f.chr_rom_size, f.chr_rom_exponent));
  w.Bool("chr_rom_exponent", f.chr_rom_exponent, false);
  w.Number("chr_ram_size", f.chr_ram_size);
  w.OptionalNumber("chr_nvram_size", f.chr_nvram_size);
  w.OptionalNumber("prg_ram_size", f.prg_ram_size);
  w.OptionalNumber("prg_nvram_size", f.prg_nvram_size);
}

void HardwareFields(const HeaderFacts& f, ReportWriter& w) {
  const auto name = [](const std::optional<int>& value, std::string_view (*of)(int)) {
    return value ? std::optional<std::string_view>(of(*value)) : std::nullopt;
  };
  w.String("mirroring", MirroringName(f.mirroring));
  w.Bool("battery", f.battery);
  w.Bool("trainer", f.trainer);
  w.OptionalString("console_type", name(f.console_type, ConsoleTypeName));
  w.NamedNumber("extended_console_type", f.extended_console_type,
                name(f.extended_console_type, ExtendedConsoleTypeName));
  w.OptionalString("timing", name(f.timing, TimingName));
  w.NamedNumber("vs_ppu", f.vs_ppu, name(f.vs_ppu, VsPpuName));
  w.NamedNumber("vs_hardware", f.vs_hardware, name(f.vs_hardware, VsHardwareName));
  w.OptionalNumber("misc_roms", f.misc_roms);
  const std::optional<std::string_view> device =
      f.expansion_device ? ExpansionDeviceName(*f.expansion_device) : std::nullopt;
  w.NamedNumber("expansion_device", f.expansion_device, device);
  w.OptionalString("expansion_device_name", device, false);
}

void SizeFields(std::uint64_t size, std::uint64_t declared, ReportWriter& w) {
  w.Number("file_size", size);
  w.Number("declared_size", declared);
  const std::uint64_t difference = size > declared ? size - declared : declared - size;
  if (size == declared) {
    w.String("size_check", "as declared");
  } else if (size < declared) {
    w.String("size_check", "short", "short by " + std::to_string(difference) + " bytes");
  } else {
    w.String("size_check", "extra", std::to_string(difference) + " bytes extra");
  }
  w.Number("size_difference", difference);
}

void DigestFields(std::string_view prefix, const Digest& digest, ReportWriter& w) {
  const std::string prefixed(prefix);
  w.String(prefixed + "crc32", NumberHex(digest.crc32));
  w.String(prefixed + "sha1", HexText(digest.sha1));
}

void SectionFields(std::string_view prefix, const std::optional<SectionDigest>& section,
                   ReportWriter& w) {
  const std::string prefixed(prefix);
  if (!section) {
    for (const char* name : {"crc32", "sha1", "sum16"}) w.Null(prefixed + name);
    return;
  }
  DigestFields(prefix, *section, w);
  w.String(prefixed + "sum16", NumberHex(section->sum16, true));
}

void AllDigestFields(const ImageDigests& d, ReportWriter& w) {
  DigestFields("", d.file, w);
  w.OptionalString("md5", HexOf(d.md5));
  w.OptionalString("sha256", HexOf(d.sha256));
  DigestFields("data_", d.data, w);
  w.OptionalString("data_md5", HexOf(d.data_md5));
  w.OptionalString("data_sha256", HexOf(d.data_sha256));
  DigestFields("rom_", d.rom, w);
  SectionFields("prg_", d.prg, w);
  SectionFields("chr_", d.chr, w);
}

// Every fact of an image, in the report's order.
void ImageFields(const ImageReport& report, ReportWriter& w) {
  if (report.headerless) {
    // Data a ROM database knows without a header: no header facts, the whole file is the data.
    w.String("format", "headerless");
    ReportWriter none = w.NullsOnly();
    HeaderFields(report.facts, none);
    MemoryFields(report.facts, none);
    HardwareFields(report.facts, none);
    w.Number("file_size", report.file_size);
    for (const char* key : {"declared_size", "size_check", "size_difference"}) w.Null(key);
    AllDigestFields(report.digests, w);
    return;
  }
  w.String("format", FormatName(report.facts.format));
  HeaderFields(report.facts, w);
  MemoryFields(report.facts, w);
  HardwareFields(report.facts, w);
  SizeFields(report.file_size, report.facts.declared_size, w);
  AllDigestFields(report.digests, w);
}

}  // namespace

std::string TextBlock(const ImageReport& report) {
  std::string block = "path: " + PrintableText(DisplayPath(report)) + "\n";
  ReportWriter writer(ReportWriter::Form::kText, block);
  ImageFields(report, writer);
  return block;
}

std::string JsonLine(const ImageReport& report) {
  std::string line = "{\"path\":";
  line.reserve(1024);
  // Replacement keeps an invalid path printable; "path_hex" carries its exact bytes.
  AppendJsonString(line, report.path);
  if (!IsValidUtf8(report.path)) {
    line += ",\"path_hex\":";
    AppendJsonString(line, HexText(BytesOf(report.path)));
  }
  if (report.member) {
    line += ",\"member\":";
    AppendJsonString(line, report.member->name);
    line += ",\"member_hex\":";
    AppendJsonString(line, HexText(BytesOf(report.member->stored_name)));
  }
  line += report.ok() ? ",\"status\":\"ok\"" : ",\"status\":\"error\",\"error\":";
  if (!report.ok()) AppendJsonString(line, report.error);
  ReportWriter writer(ReportWriter::Form::kJson, line, !report.ok());
  ImageFields(report, writer);
  line += "}\n";
  return line;
}

std::string ErrorLine(const ImageReport& report) {
  // The cause may hold an archive library's text, which can quote bytes of the archive.
  return "marvoc: " + PrintableText(DisplayPath(report)) + ": " + PrintableText(report.error) +
         "\n";
}

std::string DisplayPath(const ImageReport& report) {
  return report.member ? report.path + "#" + report.member->name : report.path;
}

}  // namespace marvoc::info
