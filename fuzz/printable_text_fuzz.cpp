// Outside text made printable, for any bytes.
//
// Properties of PrintableText: the result is well-formed UTF-8 with no control character (C0,
// DEL, C1, the bidirectional controls, the line and paragraph separators, each decoded here
// on its own), and reading its escapes back gives the input exactly, so two inputs never
// show the same. Of AppendJsonString: the result is one valid JSON string, with no raw
// control character either, that gives the input back whenever the input is UTF-8.

#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.h"
#include "runtime/printable_text.h"

namespace marvoc::fuzz {
namespace {

// The code point of the UTF-8 character at `at` and its length; length 0 when there is none.
std::size_t Decode(const std::string& text, std::size_t at, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || at + length > text.size()) return 0;
  code = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + k) & 0x3F);
  }
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsControl(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Every character of `text` well-formed and no control; false with the offending offset.
bool Clean(const std::string& text, std::size_t& at) {
  for (at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = Decode(text, at, code);
    if (length == 0 || IsControl(code)) return false;
    at += length;
  }
  return true;
}

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string shown = PrintableText(text);
  std::size_t at = 0;
  FUZZ_CHECK(fuzz::Clean(shown, at), "'%s' shows byte %zu raw", fuzz::Printable(text).c_str(), at);

  std::string back;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      back += shown[i];
      continue;
    }
    FUZZ_CHECK(i + 1 < shown.size(), "a lone backslash at the end");
    if (shown[i + 1] == '\\') {
      back += '\\';
      ++i;
      continue;
    }
    FUZZ_CHECK(i + 3 < shown.size() && shown[i + 1] == 'x', "'\\' not followed by x at %zu", i);
    back += static_cast<char>(fuzz::HexValue(shown[i + 2]) * 16 + fuzz::HexValue(shown[i + 3]));
    i += 3;
  }
  FUZZ_CHECK(back == text, "'%s' reads back as '%s'", fuzz::Printable(text).c_str(),
             fuzz::Printable(back).c_str());

  std::string json;
  AppendJsonString(json, text);
  FUZZ_CHECK(fuzz::Clean(json, at), "the JSON of '%s' has byte %zu raw",
             fuzz::Printable(text).c_str(), at);
  FUZZ_CHECK(nlohmann::json::accept(json), "invalid JSON '%s'", fuzz::Printable(json).c_str());
  if (IsValidUtf8(text)) {
    FUZZ_CHECK(nlohmann::json::parse(json).get<std::string>() == text, "'%s' does not come back",
               fuzz::Printable(text).c_str());
  }
  return 0;
}
