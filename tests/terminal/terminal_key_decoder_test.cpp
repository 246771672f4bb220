#include "terminal/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvoc {
namespace {

constexpr Key kEsc = {KeyCode::kEscape, 0};
constexpr Key kOther = {KeyCode::kOtherSpecial, 0};
constexpr Key kRefused = {KeyCode::kRefused, 0};
constexpr Key kFn = {KeyCode::kFunction, 0};

Key S(KeyCode c) { return SpecialKey(c); }
Key C(std::uint8_t c) { return CharacterKey(c); }

// Feeds the bytes, then the end of the escape wait if asked, and collects the keys.
std::vector<Key> Decode(TerminalKeyDecoder& d, std::string_view bytes, bool timeout_after) {
  for (char b : bytes) d.Feed(static_cast<std::uint8_t>(b));
  if (timeout_after) d.Timeout();
  std::vector<Key> keys;
  while (d.HasKey()) keys.push_back(d.TakeKey());
  return keys;
}

std::vector<Key> Decode(std::string_view bytes) {
  TerminalKeyDecoder d;
  auto keys = Decode(d, bytes, false);
  EXPECT_FALSE(d.HasPartial()) << "left a partial sequence";
  return keys;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      out += "\\x" + std::string(1, "0123456789abcdef"[u >> 4]) + "0123456789abcdef"[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

TEST(TerminalKeyDecoder, CompleteSequences) {
  struct Case {
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      // Plain bytes.
      {"a", {C('a')}},
      {"\r", {S(KeyCode::kEnter)}},
      {"\n", {S(KeyCode::kEnter)}},
      {"\t", {S(KeyCode::kTab)}},
      {"\x7f", {S(KeyCode::kBackspace)}},
      {"\b", {S(KeyCode::kBackspace)}},
      {"\x03", {S(KeyCode::kBreak)}},
      {"\x01", {C(1)}},  // Ctrl-A is the byte 1, as on a PC keyboard
      {std::string(1, '\0'), {kOther}},
      // Left, Right, Home, End, Insert, Delete in their CSI and SS3 forms.
      {"\x1b[D", {S(KeyCode::kLeft)}},
      {"\x1b[C", {S(KeyCode::kRight)}},
      {"\x1bOD", {S(KeyCode::kLeft)}},
      {"\x1bOC", {S(KeyCode::kRight)}},
      {"\x1b[H", {S(KeyCode::kHome)}},
      {"\x1b[F", {S(KeyCode::kEnd)}},
      {"\x1bOH", {S(KeyCode::kHome)}},
      {"\x1bOF", {S(KeyCode::kEnd)}},
      {"\x1b[1~", {S(KeyCode::kHome)}},
      {"\x1b[7~", {S(KeyCode::kHome)}},
      {"\x1b[4~", {S(KeyCode::kEnd)}},
      {"\x1b[8~", {S(KeyCode::kEnd)}},
      {"\x1b[2~", {S(KeyCode::kInsert)}},
      {"\x1b[3~", {S(KeyCode::kDelete)}},
      // Up and Down, Page Up/Down, Shift-Tab: unsupported keys.
      {"\x1b[A", {kOther}},
      {"\x1bOB", {kOther}},
      {"\x1b[5~", {kOther}},
      {"\x1b[6~", {kOther}},
      {"\x1b[Z", {kOther}},
      // Modifiers: Ctrl gives the word moves and Ctrl-End; Shift changes nothing; Alt refuses.
      {"\x1b[1;5D", {S(KeyCode::kCtrlLeft)}},
      {"\x1b[1;5C", {S(KeyCode::kCtrlRight)}},
      {"\x1b[5D", {S(KeyCode::kCtrlLeft)}},
      {"\x1bO5C", {S(KeyCode::kCtrlRight)}},
      {"\x1bOd", {S(KeyCode::kCtrlLeft)}},  // rxvt
      {"\x1b[1;6C", {S(KeyCode::kCtrlRight)}},  // Ctrl-Shift
      {"\x1b[1;2D", {S(KeyCode::kLeft)}},
      {"\x1b[1;3D", {kOther}},
      {"\x1b[1;5F", {S(KeyCode::kCtrlEnd)}},
      {"\x1b[4;5~", {S(KeyCode::kCtrlEnd)}},
      {"\x1b[8;5~", {S(KeyCode::kCtrlEnd)}},
      {"\x1b[1;5H", {kOther}},  // Ctrl-Home
      {"\x1b[3;5~", {kOther}},  // Ctrl-Delete
      // Function keys, with and without modifiers, in xterm, vt220 and Linux console forms.
      {"\x1bOP", {kFn}},
      {"\x1bOS", {kFn}},
      {"\x1b[1;2P", {kFn}},
      {"\x1b[11~", {kFn}},
      {"\x1b[15~", {kFn}},
      {"\x1b[17~", {kFn}},
      {"\x1b[24~", {kFn}},
      {"\x1b[24;5~", {kFn}},
      {"\x1b[[A", {kFn}},
      // Unknown sequences, private parameters, an over-long sequence: one unsupported key each.
      {"\x1b[99~", {kOther}},
      {"\x1b[?1;2c", {kOther}},
      {"\x1b[" + std::string(100, '1') + "~", {kOther}},
      {"\x1b[200~", {kOther}},
      // Keypad in application mode.
      {"\x1bOM", {S(KeyCode::kEnter)}},
      {"\x1bOq", {C('1')}},
      // Esc pairs and Alt combinations.
      {"\x1b\x1b[D", {kEsc, S(KeyCode::kLeft)}},
      {"\x1bx", {kOther}},
      {"\x1b\x03", {kEsc, S(KeyCode::kBreak)}},
      {"\x1b\r", {kEsc, S(KeyCode::kEnter)}},
      {"\x1b\xc3\xa9", {kOther}},  // Alt-é, the whole character consumed
      // A sequence cut off by a control byte: the byte still counts.
      {"\x1b[1\x03", {kOther, S(KeyCode::kBreak)}},
      // UTF-8 to code page 437.
      {"\xc3\xa9", {C(0x82)}},          // é
      {"\xc3\x87", {C(0x80)}},          // Ç
      {"\xe2\x96\x91", {C(0xB0)}},      // ░
      {"\xcf\x80", {C(0xE3)}},          // π
      {"\xe2\x98\xba", {C(1)}},         // ☺
      {"\xc2\xa0", {C(0xFF)}},          // no-break space
      {"\xe2\x82\xac", {kRefused}},     // € has no byte
      {"\xf0\x9f\x98\x80", {kRefused}}, // an emoji
      {"\x80", {kRefused}},             // stray continuation byte
      {"\xc0\xaf", {kRefused, kRefused}},      // overlong lead, then a stray continuation
      {"\xe0\x80\xaf", {kRefused}},            // overlong three-byte form
      {"\xed\xa0\x80", {kRefused}},            // a surrogate
      {"\xc3" "a", {kRefused, C('a')}},        // cut short by an ASCII byte
      // Several keys in one read.
      {"ab\x1b[Dc\r", {C('a'), C('b'), S(KeyCode::kLeft), C('c'), S(KeyCode::kEnter)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << Printable(c.bytes);
  }
}

// Ctrl-C is always the break, whatever half-read sequence it cuts short: the sequence so far
// becomes one key of its own and the break follows it.
TEST(TerminalKeyDecoder, CtrlCInsideEverySequenceStillBreaks) {
  const Key brk = S(KeyCode::kBreak);
  struct Case {
    std::string prefix;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"\x1b", {kEsc, brk}},
      {"\x1b\x1b", {kEsc, kEsc, brk}},
      {"\x1b[", {kOther, brk}},
      {"\x1b[1;5", {kOther, brk}},
      {"\x1b[?", {kOther, brk}},
      {"\x1b[" + std::string(100, '1'), {kOther, brk}},
      {"\x1bO", {kOther, brk}},
      {"\x1bO5", {kOther, brk}},
      {"\x1b[[", {kOther, brk}},
      {"abc\x1b[[", {C('a'), C('b'), C('c'), kOther, brk}},
      {"\xc3", {kRefused, brk}},
      {"\xe2\x96", {kRefused, brk}},
      {"\xf0\x9f\x98", {kRefused, brk}},
      {"\x1b\xc3", {kOther, brk}},  // Alt with half a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.prefix + "\x03"), c.keys) << Printable(c.prefix);
  }
  // The Linux console's function-key form also gives way to any other byte that is no final.
  EXPECT_EQ(Decode("\x1b[[\r"), (std::vector<Key>{kOther, S(KeyCode::kEnter)}));
  EXPECT_EQ(Decode("\x1b[[\xc3\xa9"), (std::vector<Key>{kOther, C(0x82)}));
}

TEST(TerminalKeyDecoder, TimeoutResolvesPartialSequences) {
  struct Case {
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"\x1b", {kEsc}},                // Esc alone
      {"\x1b[", {kOther}},             // Alt-[
      {"\x1bO", {kOther}},             // Alt-O
      {"\x1b[1;5", {kOther}},          // cut short
      {"\xe2\x96", {kRefused}},        // half a character
      {"ab", {C('a'), C('b')}},        // nothing pending: the timeout adds nothing
  };
  for (const Case& c : cases) {
    TerminalKeyDecoder d;
    for (char b : c.bytes) d.Feed(static_cast<std::uint8_t>(b));
    EXPECT_EQ(d.HasPartial(), c.bytes != "ab") << Printable(c.bytes);
    EXPECT_EQ(Decode(d, "", true), c.keys) << Printable(c.bytes);
    EXPECT_FALSE(d.HasPartial());
  }
}

TEST(TerminalKeyDecoder, SequenceSplitAcrossReadsWithoutTimeout) {
  TerminalKeyDecoder d;
  EXPECT_TRUE(Decode(d, "\x1b", false).empty());
  EXPECT_TRUE(d.HasPartial());
  EXPECT_TRUE(Decode(d, "[1;", false).empty());
  EXPECT_EQ(Decode(d, "5C", false), std::vector<Key>{S(KeyCode::kCtrlRight)});
  EXPECT_TRUE(Decode(d, "\xe2", false).empty());
  EXPECT_EQ(Decode(d, "\x96\x88", false), std::vector<Key>{C(0xDB)});  // █
}

TEST(TerminalKeyDecoder, SingleByteCharacterSet) {
  TerminalKeyDecoder d(TerminalCharset::ForCodeset("ISO-8859-1"));
  // é, ¤ (no glyph), a C1 byte; the UTF-8 of é is Ã and © here, neither a glyph; keys as usual.
  EXPECT_EQ(Decode(d, "a\xE9\xA4\x9B\xC3\xA9\x1b[D\r", false),
            (std::vector<Key>{C('a'), C(0x82), kRefused, kRefused, kRefused, kRefused,
                              S(KeyCode::kLeft), S(KeyCode::kEnter)}));
  EXPECT_FALSE(d.HasPartial());
  TerminalKeyDecoder ascii(TerminalCharset::ForCodeset("ANSI_X3.4-1968"));
  EXPECT_EQ(Decode(ascii, "\xE9x", false), (std::vector<Key>{kRefused, C('x')}));
}

TEST(TerminalKeyDecoder, ClearDropsKeysAndPartialSequence) {
  TerminalKeyDecoder d;
  for (char b : std::string("abc\x1b[1")) d.Feed(static_cast<std::uint8_t>(b));
  d.Clear();
  EXPECT_FALSE(d.HasKey());
  EXPECT_FALSE(d.HasPartial());
  // The rest of the dropped sequence is now plain typing.
  EXPECT_EQ(Decode(d, "~x", false), (std::vector<Key>{C('~'), C('x')}));
}

}  // namespace
}  // namespace marvoc
