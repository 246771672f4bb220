// The entry a component names: blanks that end a field are padding, every other byte is part of
// the name, whatever it is (tabs, C1 bytes, the bytes of a UTF-8 character).
#include "file_system/dos_path.h"

#include <gtest/gtest.h>

#include <string>

namespace marvoc {
namespace {

TEST(EntryName, PaddingBlanksGoEveryOtherByteStays) {
  struct Case {
    const char* component;
    const char* entry;
  };
  const Case cases[] = {
      // Blank fields and padding.
      {"GAME.NES", "GAME.NES"},
      {"GAME .NES", "GAME.NES"},
      {"GAME    .NES", "GAME.NES"},
      {"GAME.NE ", "GAME.NE"},
      {"GAME. ", "GAME"},
      {"GAME.", "GAME"},
      {"GAME ", "GAME"},
      {" .NES", ""},  // a name field of blanks alone names nothing
      {"   ", ""},
      {"", ""},
      // A blank before another character of its field is part of the name.
      {"NE W.NES", "NE W.NES"},
      {" GAME.NES", " GAME.NES"},
      {"GAME.N S", "GAME.N S"},
      {"GAME. NES", "GAME. NES"},
      // A tab is no padding, at the end of a field or inside it.
      {"GAME\t.NES", "GAME\t.NES"},
      {"GAME.NES\t", "GAME.NES\t"},
      {"GA\tME.NES", "GA\tME.NES"},
      // C1 and other high bytes, and the bytes of UTF-8 characters, are characters: padding
      // after them goes, the bytes stay whole.
      {"\x9B"
       "2J .NES",
       "\x9B"
       "2J.NES"},
      {"N\x82W .NES", "N\x82W.NES"},
      {"\xC3\xA9T\xC3\xA9 .NES", "\xC3\xA9T\xC3\xA9.NES"},
      {"GAME.\xC3\xA9 ", "GAME.\xC3\xA9"},
      {"\xE2\x80\xAE .NES", "\xE2\x80\xAE.NES"},
      {"\xA0.NES", "\xA0.NES"},  // a no-break space in code page 437 is no blank
      // The first dot parts the fields; later dots belong to the extension.
      {"A.B.C", "A.B.C"},
      {"A .B.C ", "A.B.C"},
      // Components that begin with a dot stay as they are, and none becomes one.
      {".", "."},
      {"..", ".."},
      {". .", ". ."},
      {"...", "..."},
      {" ..", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryName(c.component), c.entry) << '"' << c.component << '"';
  }
}

TEST(EntryName, WithEntryNamesTakesEachComponentAlone) {
  EXPECT_EQ(WithEntryNames("C:\\ROMS \\GAME .NES"), "C:\\ROMS\\GAME.NES");
  EXPECT_EQ(WithEntryNames("C:/A /B. /C.D "), "C:/A/B/C.D");
  EXPECT_EQ(WithEntryNames("C:\\ .\\..\\X"), "C:\\\\..\\X");
}

}  // namespace
}  // namespace marvoc
