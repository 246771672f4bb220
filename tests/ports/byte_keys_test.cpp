/*
 * Feeds byte strings through ByteKeys one byte at a time and compares the keys that come out, in
 * order. The translator carries state from byte to byte, so that CR LF gives one Enter. KeysOf()
 * starts a fresh one for each string, which keeps the cases independent.
 */
#include "ports/byte_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvoc {
namespace {

std::vector<Key> KeysOf(std::string_view bytes) {
  ByteKeys translate;
  std::vector<Key> keys;
  for (const char c : bytes) {
    if (const auto key = translate.Feed(static_cast<std::uint8_t>(c))) keys.push_back(*key);
  }
  return keys;
}

const Key kEnter = SpecialKey(KeyCode::kEnter);
Key C(char c) { return CharacterKey(static_cast<std::uint8_t>(c)); }

TEST(ByteKeys, LineEnds) {
  struct Case {
    std::string bytes;
    std::vector<Key> keys;
  };
  // CR gives Enter at once and swallows an LF right behind it: "\r\n\n" is two Enters, the second
  // from the last LF. In "\rx\n" the x comes between, so the LF counts.
  const Case cases[] = {
      {"a\r", {C('a'), kEnter}},
      {"a\n", {C('a'), kEnter}},
      {"a\r\nb", {C('a'), kEnter, C('b')}},
      {"\n\n", {kEnter, kEnter}},
      {"\r\r\n", {kEnter, kEnter}},
      {"\r\n\n", {kEnter, kEnter}},
      {"\rx\n", {kEnter, C('x'), kEnter}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysOf(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(ByteKeys, SpecialBytesAndCharacters) {
  EXPECT_EQ(KeysOf("\x03\x08\t\x1b"),
            (std::vector<Key>{SpecialKey(KeyCode::kBreak), SpecialKey(KeyCode::kBackspace),
                              SpecialKey(KeyCode::kTab), SpecialKey(KeyCode::kEscape)}));
  for (const int byte : {0, 1, 2, 4, 7, 11, 12, 26, 31, 32, 127, 128, 200, 255}) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(KeysOf(one), std::vector<Key>{CharacterKey(static_cast<std::uint8_t>(byte))}) << byte;
  }
}

}  // namespace
}  // namespace marvoc
