#include "runtime/printable_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace marvoc {
namespace {

TEST(PrintableText, Utf8Validity) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  // C0 AF and E0 80 AF are overlong forms of '/', ED A0 80 is a surrogate, F4 90 80 80 lies past
  // U+10FFFF.
  for (const Case& c :
       {Case{"plain", true}, Case{"\xC3\xA9", true}, Case{"\xE2\x82\xAC", true},
        Case{"\xF0\x9F\x8E\xAE", true}, Case{"\xC0\xAF", false}, Case{"\xE0\x80\xAF", false},
        Case{"\xED\xA0\x80", false}, Case{"\xF4\x90\x80\x80", false}, Case{"\xC3", false},
        Case{"\x80", false}, Case{"\xF5\x80\x80\x80", false}}) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

// The text back from what PrintableText shows: \\ and \xNN undone, all else as it is.
std::string ReadBack(std::string_view shown) {
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      text += shown[i];
    } else if (shown.substr(i, 2) == "\\\\") {
      text += '\\';
      ++i;
    } else {
      text += static_cast<char>(std::stoi(std::string(shown.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    }
  }
  return text;
}

struct Shown {
  std::string text;
  std::string shown;
};

// Each class of outside text, at the edges of its range.
const Shown kCases[] = {
    {"", ""},
    {"plain name.nes", "plain name.nes"},
    {"  blank fields  ", "  blank fields  "},
    {"tab\there", "tab\\x09here"},
    {std::string("nul\0x", 5), "nul\\x00x"},
    {"\x1B[2J\r\n", "\\x1B[2J\\x0D\\x0A"},
    {"\x1F \x7F ~", "\\x1F \\x7F ~"},
    {"back\\slash \\x41", "back\\\\slash \\\\x41"},
    // C1 controls: raw bytes (no UTF-8) and U+0080-U+009F in UTF-8; U+00A0 is the first
    // character after them.
    {"\x80\x9B\x9F", "\\x80\\x9B\\x9F"},
    {"\xC2\x80\xC2\x9B\xC2\x9F", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F"},
    {"\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},
    // Bidirectional controls, and their neighbours, which are shown.
    {"\xD8\x9C", "\\xD8\\x9C"},
    {"\xD8\x9B\xD8\x9D", "\xD8\x9B\xD8\x9D"},
    {"\xE2\x80\x8E\xE2\x80\x8F", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},
    {"\xE2\x80\x8D\xE2\x80\x90", "\xE2\x80\x8D\xE2\x80\x90"},
    {"\xE2\x80\xAA\xE2\x80\xAE", "\\xE2\\x80\\xAA\\xE2\\x80\\xAE"},
    {"\xE2\x80\xA7\xE2\x80\xAF", "\xE2\x80\xA7\xE2\x80\xAF"},
    {"\xE2\x81\xA6\xE2\x81\xA9", "\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
    {"\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x81\xA5\xE2\x81\xAA"},
    {"\xE2\x80\xA8\xE2\x80\xA9", "\\xE2\\x80\\xA8\\xE2\\x80\\xA9"},
    // UTF-8 at its boundaries: the last one-, two- and three-byte characters, the first and
    // last four-byte ones.
    {"\x7E\xDF\xBF\xEF\xBF\xBF", "\x7E\xDF\xBF\xEF\xBF\xBF"},
    {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    // Not UTF-8, byte by byte: an overlong form, a surrogate, past U+10FFFF, a lead byte
    // that cannot start one, a character cut short (by the end, and by a byte that starts the
    // next character, which is then shown), a stray continuation byte.
    {"\xC0\xAF", "\\xC0\\xAF"},
    {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"\xF5\xFF", "\\xF5\\xFF"},
    {"end\xE2\x82", "end\\xE2\\x82"},
    {"\xE2\x82\xC3\xA9", "\\xE2\\x82\xC3\xA9"},
    {"\xA9x", "\\xA9x"},
};

TEST(PrintableText, ShowsEachClassOfOutsideText) {
  for (const Shown& c : kCases) {
    SCOPED_TRACE(c.shown);
    const std::string shown = PrintableText(c.text);
    EXPECT_EQ(shown, c.shown);
    // What is shown is one line of valid UTF-8 without controls (shown again, only its
    // backslashes change), and says exactly the text.
    std::string doubled;
    for (const char byte : shown)
      doubled += byte == '\\' ? std::string(2, byte) : std::string(1, byte);
    EXPECT_TRUE(IsValidUtf8(shown));
    EXPECT_EQ(PrintableText(shown), doubled);
    EXPECT_EQ(ReadBack(shown), c.text);
  }
}

TEST(PrintableText, DosTextShowsEveryHighByteEscaped) {
  const Shown cases[] = {
      {"C:\\ROMS\\GAME.NES", "C:\\ROMS\\GAME.NES"},
      {" \t~\x7F", " \\x09~\\x7F"},
      {"\x80\x9B\xC3\xA9\xFF", "\\x80\\x9B\\xC3\\xA9\\xFF"},
  };
  for (const Shown& c : cases) EXPECT_EQ(PrintableDosText(c.text), c.shown);
}

TEST(PrintableText, JsonStringEscapesControlsAndStaysValid) {
  const Shown cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\t\n\x1B\x7F", "\"\\u0009\\u000a\\u001b\\u007f\""},
      {"\xC2\x9B\xC2\xA0", "\"\\u009b\xC2\xA0\""},
      {"\xD8\x9C\xE2\x80\x8E\xE2\x80\xAE\xE2\x81\xA9\xE2\x80\xA8",
       "\"\\u061c\\u200e\\u202e\\u2069\\u2028\""},
      // Not UTF-8: U+FFFD for each bad sequence; a character cut short is one.
      {"\x9B\xFF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xE2\x82x", "\"\xEF\xBF\xBDx\""},
      {"\xF0\x9F\x8E\xAE", "\"\xF0\x9F\x8E\xAE\""},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string json;
    AppendJsonString(json, c.text);
    EXPECT_EQ(json, c.shown);
    EXPECT_TRUE(nlohmann::json::accept(json));
  }
  for (const Shown& c : kCases) {
    if (!IsValidUtf8(c.text)) continue;
    std::string json;
    AppendJsonString(json, c.text);
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), c.text) << c.shown;
  }
}

}  // namespace
}  // namespace marvoc
