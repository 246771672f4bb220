#include "terminal/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "terminal/terminal_glyphs.h"

namespace marvoc {
namespace {

bool IsPrintableAscii(int byte) { return byte >= 0x20 && byte < 0x7F; }

bool NamesUtf8(std::string_view codeset) {
  std::string upper;
  for (char c : codeset) {
    if (c != '-' && c != '_') upper.push_back(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return upper == "UTF8";
}

// One conversion through iconv, from its start state. nullopt if the input cannot be converted
// in full (a character the target lacks).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> Convert(std::string_view input) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in_buffer[8];
    char out_buffer[16];
    if (input.size() > sizeof in_buffer) return std::nullopt;
    std::memcpy(in_buffer, input.data(), input.size());
    char* in = in_buffer;
    std::size_t in_left = input.size();
    char* out = out_buffer;
    std::size_t out_left = sizeof out_buffer;
    if (::iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    // A stateful set may need bytes to return to its initial state: they belong to the result.
    if (::iconv(cd_, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) {
      return std::nullopt;
    }
    if (in_left != 0) return std::nullopt;
    return std::string(out_buffer, sizeof out_buffer - out_left);
  }

 private:
  iconv_t cd_;
};

// The code point of a UTF-8 string holding exactly one character; nullopt otherwise.
std::optional<char32_t> SingleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(utf8[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (utf8.size() != length) return std::nullopt;
  if (length == 1) return lead;
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (utf8[i] & 0x3F);
  return cp;
}

}  // namespace

TerminalCharset TerminalCharset::Utf8() {
  TerminalCharset charset;
  for (int b = 0; b < 256; ++b) {
    const std::string_view glyph = Cp437GlyphUtf8(static_cast<std::uint8_t>(b));
    Encoded& e = charset.glyphs_[b];
    std::memcpy(e.bytes, glyph.data(), glyph.size());
    e.length = static_cast<std::uint8_t>(glyph.size());
  }
  charset.typed_.fill(kNoGlyph);
  return charset;
}

TerminalCharset TerminalCharset::ForCodeset(std::string_view codeset) {
  if (NamesUtf8(codeset)) return Utf8();
  TerminalCharset charset;
  charset.utf8_ = false;
  charset.typed_.fill(kNoGlyph);
  const std::string name(codeset);
  Converter to_set(name.c_str(), "UTF-8");
  Converter from_set("UTF-8", name.c_str());

  for (int b = 0; b < 256; ++b) {
    Encoded& e = charset.glyphs_[b];
    e.length = 1;
    e.bytes[0] = Cp437AsciiStandIn(static_cast<std::uint8_t>(b));
    if (IsPrintableAscii(b) || !to_set.ok()) continue;
    const auto own = to_set.Convert(Cp437GlyphUtf8(static_cast<std::uint8_t>(b)));
    // 0xFF is never sent: some 8-bit terminals (and every telnet link) take it for a command.
    if (own && own->size() == 1 && static_cast<std::uint8_t>((*own)[0]) >= 0xA0 &&
        static_cast<std::uint8_t>((*own)[0]) != 0xFF) {
      e.bytes[0] = (*own)[0];
    }
  }

  for (int x = 0xA0; x < 256 && from_set.ok(); ++x) {
    const char byte = static_cast<char>(x);
    const auto utf8 = from_set.Convert(std::string_view(&byte, 1));
    const auto cp = utf8 ? SingleCodePoint(*utf8) : std::nullopt;
    const auto glyph = cp ? Cp437FromCodePoint(*cp) : std::nullopt;
    if (glyph) charset.typed_[x] = *glyph;
  }
  return charset;
}

TerminalCharset TerminalCharset::ForTerminal(std::string_view codeset, bool inside_tmux) {
  TerminalCharset charset = ForCodeset(codeset);
  if (charset.utf8_ || !inside_tmux) return charset;
  for (int b = 0; b < 256; ++b) {
    Encoded& e = charset.glyphs_[b];
    e.length = 1;
    e.bytes[0] = Cp437AsciiStandIn(static_cast<std::uint8_t>(b));
  }
  return charset;
}

std::optional<std::uint8_t> TerminalCharset::TypedByte(std::uint8_t byte) const {
  if (typed_[byte] == kNoGlyph) return std::nullopt;
  return static_cast<std::uint8_t>(typed_[byte]);
}

std::string LocaleCodeset() {
  // The process's character locale is put back at once: the rest of the program works on code
  // page 437 bytes in the C locale. (newlocale() would leave it alone, but glibc's loses memory
  // there when LOCPATH is set.)
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  std::setlocale(LC_CTYPE, "");  // if the environment names no locale the host has, C stays
  std::string codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, previous.c_str());
  return codeset;
}

}  // namespace marvoc
