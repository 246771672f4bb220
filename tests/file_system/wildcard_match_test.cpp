#include "file_system/wildcard_match.h"

#include <gtest/gtest.h>

namespace marvoc {
namespace {

TEST(MatchesShortNamePattern, FollowsDosFieldMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "GAME.NES", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.NES", "GAME.NES", true},
      {"*.NES", "GAME.NE", false},
      {"*.NES", "NES", false},
      {"*.NES", "GAME", false},
      {"*.nes", "GAME.NES", true},
      {"*.nes", "game.nes", true},
      {"*.NES", ".", false},
      {"*", "README", true},
      {"*", "GAME.NES", false},
      {"G*.NES", "GAME.NES", true},
      {"G*.NES", "ZELDA.NES", false},
      {"GA*XYZ.NES", "GAME.NES", true},  // text after "*" in a field is ignored
      {"G*X.NES", "GAME.NES", true},
      {"G?ME.NES", "GAME.NES", true},
      {"GAME?.NES", "GAME.NES", true},  // "?" matches a padding blank
      {"GAM?.NES", "GAME.NES", true},
      {"GAM?.NES", "GAMES.NES", false},
      {"????????.???", "ABCDEFGH.IJK", true},
      {"GAME.NES", "GAME.NES", true},
      {"GAME.NES", "GAME.NEZ", false},
      {"GAME.NES", "GAMES.NES", false},
      {"GAME.N?", "GAME.NES", false},
      {"GAME.N??", "GAME.NE", true},
      {"*.N?S", "GAME.NES", true},
      {"*.", "README", true},
      {"SUPERM~1.NES", "SUPERM~1.NES", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesShortNamePattern(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace marvoc
