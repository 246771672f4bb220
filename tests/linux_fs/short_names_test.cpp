/*
 * Holds the short-name code to two things: which names already count as plain 8.3 names, and which
 * upper-case alias each name in a directory's list receives. The alias tests pass AssignShortNames
 * a list in byte order and read its result by position, so alias i belongs to sorted name i. Exact
 * aliases are checked on small lists, while a list of thousands is checked for distinct, valid and
 * repeatable results.
 */
#include "linux_fs/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace marvoc {
namespace {

TEST(IsValidShortName, AcceptsOnlyPlainEightDotThreeNames) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Lower case passes, and a dot needs one to three characters after it and at least one before
  // it. The last name is split into two literals because a hex escape would otherwise swallow the
  // following B as another digit.
  const Case cases[] = {
      {"GAME.NES", true},     {"game.nes", true},   {"Mixed.Nes", true},
      {"ABCDEFGH.IJK", true}, {"A", true},          {"README", true},
      {"SUPERM~1.NES", true}, {"A$B'C.(1)", true},  {"ABCDEFGHI", false},
      {"GAME.NESS", false},   {"GAME.", false},     {".NES", false},
      {".hidden", false},     {"A.B.C", false},     {"MY GAME.NES", false},
      {"A,B.NES", false},     {"A+B.NES", false},   {"A;B", false},
      {"A=B", false},         {"A[1]", false},      {"A|B", false},
      {"A\"B", false},        {"A<B", false},       {"A*B", false},
      {"A?B", false},         {"A\\B", false},      {"A\tB", false},
      {"CAF\xC3\xA9.NES", false}, {"", false},      {"A\x7F" "B.NES", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidShortName(c.name), c.valid) << c.name;
}

// Takes the list by value, so sorting leaves the caller's order alone; expected results must
// therefore be written in sorted order.
std::vector<std::string> Assign(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return AssignShortNames(names);
}

// "my game.nes" loses its space and gives MYGAME~1.NES; inner dots and non-ASCII bytes drop out
// too, which can leave an empty base, as in "~1.NES". A leading dot starts no extension.
TEST(AssignShortNames, GivesAliasesOfTheUsualFormToLongNames) {
  std::vector<std::string> names = {
      "Legend of Zelda, The (USA).nes",
      "Super Mario Bros. (World).nes",
      "contra.nes",
      "my game.nes",
      "a.b.c.nes",
      "caf\xC3\xA9.nes",
      "\xE6\x97\xA5\xE6\x9C\xAC.nes",
      "noextension-but-long",
      ".hidden",
      "x.longextension",
  };
  // Sorted here rather than through Assign, since the loop below pairs names[i] with aliases[i].
  std::sort(names.begin(), names.end());
  std::vector<std::string> aliases = AssignShortNames(names);
  std::map<std::string, std::string> by_name;
  for (std::size_t i = 0; i < names.size(); ++i) by_name[names[i]] = aliases[i];

  EXPECT_EQ(by_name["Legend of Zelda, The (USA).nes"], "LEGEND~1.NES");
  EXPECT_EQ(by_name["Super Mario Bros. (World).nes"], "SUPERM~1.NES");
  EXPECT_EQ(by_name["contra.nes"], "CONTRA.NES");
  EXPECT_EQ(by_name["my game.nes"], "MYGAME~1.NES");
  EXPECT_EQ(by_name["a.b.c.nes"], "ABC~1.NES");
  EXPECT_EQ(by_name["caf\xC3\xA9.nes"], "CAF~1.NES");
  EXPECT_EQ(by_name["\xE6\x97\xA5\xE6\x9C\xAC.nes"], "~1.NES");
  EXPECT_EQ(by_name["noextension-but-long"], "NOEXTE~1");
  EXPECT_EQ(by_name[".hidden"], "HIDDEN~1");
  EXPECT_EQ(by_name["x.longextension"], "X~1.LON");
  for (const std::string& alias : aliases) EXPECT_TRUE(IsValidShortName(alias)) << alias;
}

TEST(AssignShortNames, NamesDifferingOnlyInCaseKeepTheFirstAndAliasTheRest) {
  // Byte order puts "GAME.NES" before "Game.nes" before "game.nes".
  std::vector<std::string> aliases = Assign({"game.nes", "GAME.NES", "Game.nes"});
  EXPECT_EQ(aliases, (std::vector<std::string>{"GAME.NES", "GAME~1.NES", "GAME~2.NES"}));
}

TEST(AssignShortNames, AliasesNeverTakeARealShortName) {
  // "SUPERM~1.NES" exists as a plain name; the long name must not get it, even though it sorts
  // first.
  std::vector<std::string> aliases = Assign({"Super Mario.nes", "SUPERM~1.NES"});
  EXPECT_EQ(aliases, (std::vector<std::string>{"SUPERM~1.NES", "SUPERM~2.NES"}));
}

TEST(AssignShortNames, ShortensTheBaseAsTheNumberGrows) {
  std::vector<std::string> names;
  // Starting at 1000 keeps every number four digits long, so byte order matches counting order and
  // index 9 is the tenth name.
  for (int i = 0; i < 120; ++i) names.push_back("Super Mario Hack " + std::to_string(1000 + i) + ".nes");
  std::vector<std::string> aliases = Assign(names);
  EXPECT_EQ(aliases[0], "SUPERM~1.NES");
  EXPECT_EQ(aliases[8], "SUPERM~9.NES");
  // Base, tilde and number share eight characters: 5 + 1 + 2 here, 4 + 1 + 3 at ~100.
  EXPECT_EQ(aliases[9], "SUPER~10.NES");
  EXPECT_EQ(aliases[98], "SUPER~99.NES");
  EXPECT_EQ(aliases[99], "SUPE~100.NES");
}

TEST(AssignShortNames, ManyNamesSharingAPrefixGetDistinctValidAliases) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    names.push_back("Super Mario Bros. (Hack " + std::to_string(i) + ") [!].nes");
  }
  // Distinct stems that collide once shortened ("ABCDE~10" from both "ABCDEF" and "ABCDEG").
  for (int i = 0; i < 30; ++i) names.push_back("ABCDEF long " + std::to_string(i));
  // Thirty names per stem run past ~9, where both stems are cut to ABCDE.
  for (int i = 0; i < 30; ++i) names.push_back("ABCDEG long " + std::to_string(i));
  std::vector<std::string> aliases = Assign(names);
  std::set<std::string> distinct(aliases.begin(), aliases.end());
  EXPECT_EQ(distinct.size(), names.size());
  for (const std::string& alias : aliases) {
    ASSERT_TRUE(IsValidShortName(alias)) << alias;
    ASSERT_LE(alias.find('.') == std::string::npos ? alias.size() : alias.find('.'), 8u);
  }
  EXPECT_EQ(Assign(names), aliases);  // the same names give the same aliases
}

}  // namespace
}  // namespace marvoc
