#include "linux_fs/name_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace marvoc {
namespace {

std::vector<std::string> Sorted(const std::vector<std::string>& names) {
  const std::vector<std::string_view> views(names.begin(), names.end());
  std::vector<std::string> sorted;
  for (std::uint32_t i : OrderByName(views)) sorted.push_back(names[i]);
  return sorted;
}

// Byte order as std::string compares: a name before the longer names it begins, bytes of 128
// and up after ASCII, long shared prefixes, the empty name, groups large and small.
TEST(OrderByName, GivesByteOrder) {
  std::vector<std::vector<std::string>> cases = {
      {},
      {"only"},
      {"b", "a"},
      {"abc", "ab", "a", "", "abcd"},
      {"caf\xc3\xa9", "cafe", "cafF", "caf", "CAFE", "caf\x7f"},
  };
  std::vector<std::string> collection;
  std::mt19937 random(6502);
  const char* stems[] = {"Super Mario Bros. ", "Super Mario Bros. 3 ", "Legend of Zelda, The ",
                         "S", ""};
  for (int i = 0; i < 3000; ++i) {
    std::string name = stems[random() % 5];
    for (int n = static_cast<int>(random() % 6); n > 0; --n) {
      name.push_back(static_cast<char>("ab(9 \x80\xff"[random() % 7]));
    }
    name += std::to_string(i);
    collection.push_back(name);
  }
  cases.push_back(collection);
  for (const std::vector<std::string>& names : cases) {
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(names), expected);
  }
}

// Names that end inside the 8 bytes the sort compares at once, NUL bytes standing where a
// shorter name has none, names equal for many times 8 bytes and duplicates.
TEST(OrderByName, GivesByteOrderAcrossItsKeysEnds) {
  using namespace std::string_literals;
  std::vector<std::string> names = {"ab"s,       "ab\0"s,    "ab\0\0"s,    "a"s,
                                    "abcdefgh"s, "abcdefg"s, "abcdefghi"s, "abcdefgh\0"s,
                                    "abcdefgh"s, "\0"s,      ""s,          "ab\0c"s};
  std::mt19937 random(1985);
  for (int i = 0; i < 500; ++i) {
    std::string name(static_cast<std::size_t>(random() % 40), 'x');
    for (char& c : name) c = "xy\0"[random() % 3];
    names.push_back(name);
    names.push_back(std::string(24, 'p') + name);
  }
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Sorted(names), expected);
}

}  // namespace
}  // namespace marvoc
