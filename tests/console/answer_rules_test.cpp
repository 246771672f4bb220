/*
 * Gives typed lines to ParseAnswer and checks the value or the refusal: outer blanks drop off, and
 * quotes protect blanks and commas.
 */
#include "console/answer_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace marvoc {
namespace {

TEST(ParseAnswer, AcceptedAnswersAndTheirValues) {
  struct Case {
    std::string line;
    std::string value;
  };
  // An opening quote without a partner takes the rest of the line, trailing blanks included; a
  // quote after other text is an ordinary character.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"  abc  ", "abc"},
      {"abc", "abc"},
      {"a b  c ", "a b  c"},
      {"\" a, b \"", " a, b "},
      {"  \"x y\"   ", "x y"},
      {"\"abc", "abc"},
      {"\"ab, c  ", "ab, c  "},
      {"\"", ""},
      {"\"\"", ""},
      {"ab\"c", "ab\"c"},
      {"C:\\ROMS", "C:\\ROMS"},
      {std::string("\0\t\xff", 3), std::string("\0\t\xff", 3)},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> value = ParseAnswer(c.line);
    ASSERT_TRUE(value.has_value()) << "[" << c.line << "]";
    EXPECT_EQ(*value, c.value) << "[" << c.line << "]";
  }
}

TEST(ParseAnswer, RefusedAnswers) {
  // After a closing quote only blanks may follow, and a late quote, as in the last entry, protects
  // no comma.
  const std::string refused[] = {
      "a,b", ",", "  ,", "abc ,", "\"ab\"c", "\"ab\",", "\"ab\" ,", "\"ab\" x", "\"a\"\"b\"",
      "ab\"c,d\"",
  };
  for (const std::string& line : refused) {
    EXPECT_FALSE(ParseAnswer(line).has_value()) << "[" << line << "]";
  }
}

}  // namespace
}  // namespace marvoc
