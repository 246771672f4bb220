/*
 * Feeds single keys to a LineEditor and checks the text it builds, the edit position and the echo
 * on a ScreenModel. The editor takes the screen's cursor as the start of the line when it is
 * constructed, so a test places the cursor first. Handle then applies one key and returns kEditing
 * until a key ends the line. A refused key rings the screen's bell, which the tests count.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_text.h"

namespace marvoc {
namespace {

Key C(char c) { return CharacterKey(static_cast<std::uint8_t>(c)); }
Key S(KeyCode code) { return SpecialKey(code); }

std::vector<Key> Typed(std::string_view text) {
  std::vector<Key> keys;
  for (const char c : text) keys.push_back(C(c));
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Lets a table row read as a key sequence from left to right. The left side must be a vector, so a
// row that begins with a special key starts from an empty one.
std::vector<Key> operator+(std::vector<Key> a, KeyCode code) {
  a.push_back(S(code));
  return a;
}

TEST(LineEditor, EditingKeys) {
  using K = KeyCode;
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string text;
    std::size_t position;
  };
  // Positions count from 0. Ctrl-left and Ctrl-right stop at word starts, with blank, dot and
  // hyphen between words: in "foo bar.baz" the stops are 0, 4 and 8, and to the right also the
  // end, 11. Tab fills with blanks up to the next multiple of 8, from 3 to 8 and from 8 to 16; it
  // replaces characters in overwrite mode and pushes them along in insert mode.
  const Case cases[] = {
      {"typing appends", Typed("abc"), "abc", 3},
      {"overwrite replaces", Typed("abc") + K::kLeft + K::kLeft + Typed("X"), "aXc", 2},
      {"insert inserts", Typed("abc") + K::kHome + K::kInsert + Typed("XY"), "XYabc", 2},
      {"insert toggles back", Typed("abc") + K::kHome + K::kInsert + K::kInsert + Typed("X"), "Xbc",
       1},
      {"backspace", Typed("abc") + K::kLeft + K::kBackspace, "ac", 1},
      {"backspace at start", Typed("abc") + K::kHome + K::kBackspace, "abc", 0},
      {"delete", Typed("abc") + K::kHome + K::kDelete, "bc", 0},
      {"delete at end", Typed("abc") + K::kDelete, "abc", 3},
      {"left at start", std::vector<Key>{} + K::kLeft, "", 0},
      {"right inside", Typed("ab") + K::kHome + K::kRight, "ab", 1},
      {"right at end appends a blank", Typed("ab") + K::kRight + K::kRight, "ab  ", 4},
      {"home and end", Typed("abc") + K::kHome + K::kEnd, "abc", 3},
      {"ctrl-left once", Typed("foo bar.baz") + K::kCtrlLeft, "foo bar.baz", 8},
      {"ctrl-left twice", Typed("foo bar.baz") + K::kCtrlLeft + K::kCtrlLeft, "foo bar.baz", 4},
      {"ctrl-left to start",
       Typed("foo bar.baz") + K::kCtrlLeft + K::kCtrlLeft + K::kCtrlLeft + K::kCtrlLeft,
       "foo bar.baz", 0},
      {"ctrl-left from inside a word", Typed("foo bar") + K::kLeft + K::kCtrlLeft, "foo bar", 4},
      {"ctrl-right", Typed("foo bar.baz") + K::kHome + K::kCtrlRight, "foo bar.baz", 4},
      {"ctrl-right twice", Typed("foo bar.baz") + K::kHome + K::kCtrlRight + K::kCtrlRight,
       "foo bar.baz", 8},
      {"ctrl-right to end",
       Typed("foo bar.baz") + K::kHome + K::kCtrlRight + K::kCtrlRight + K::kCtrlRight,
       "foo bar.baz", 11},
      {"ctrl-right over non-word bytes", Typed("a\xe9\x81-b") + K::kHome + K::kCtrlRight,
       "a\xe9\x81-b", 4},
      {"ctrl-end erases to end", Typed("abcdef") + K::kHome + K::kRight + K::kRight + K::kCtrlEnd,
       "ab", 2},
      {"escape erases the line", Typed("abc") + K::kLeft + K::kEscape, "", 0},
      {"escape then typing", Typed("abc") + K::kEscape + Typed("d"), "d", 1},
      {"tab from start", std::vector<Key>{} + K::kTab, "        ", 8},
      {"tab to next multiple of 8", Typed("abc") + K::kTab + Typed("d"), "abc     d", 9},
      {"tab at a multiple of 8", Typed("abcdefgh") + K::kTab, std::string("abcdefgh") + "        ",
       16},
      {"tab overwrites", Typed("abcdefghij") + K::kHome + K::kTab, "        ij", 8},
      {"tab inserts", Typed("ab") + K::kHome + K::kInsert + K::kTab, "        ab", 8},
      {"function key does nothing", Typed("ab") + K::kFunction, "ab", 2},
      {"other special key changes nothing", Typed("ab") + K::kOtherSpecial + K::kRefused, "ab", 2},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    LineEditor editor(screen);
    for (const Key& key : c.keys) {
      ASSERT_EQ(editor.Handle(key), LineEditor::Outcome::kEditing) << c.name;
    }
    EXPECT_EQ(editor.text(), c.text) << c.name;
    EXPECT_EQ(editor.edit_position(), c.position) << c.name;
    // The echo shows the line, blanks where characters went away, the cursor at the position.
    EXPECT_EQ(screen.RowBytes(1).substr(0, c.text.size()), c.text) << c.name;
    // RowText drops trailing blanks, so the expected text has to lose them too: "ab  " becomes
    // "ab". For an empty or blank text find_last_not_of gives npos, npos + 1 is 0, and erase(0)
    // leaves nothing.
    EXPECT_EQ(RowText(screen, 1), std::string(c.text).erase(c.text.find_last_not_of(' ') + 1))
        << c.name;
    EXPECT_EQ(screen.column(), static_cast<int>(c.position) + 1) << c.name;
  }
}

// Not every key without an effect on the text is refused: a function key stays silent, while
// kOtherSpecial and kRefused ring once each.
TEST(LineEditor, BellOnlyForRefusedKeys) {
  ScreenModel screen;
  LineEditor editor(screen);
  editor.Handle(C('a'));
  editor.Handle(S(KeyCode::kFunction));
  editor.Handle(S(KeyCode::kHome));
  EXPECT_EQ(screen.bell_count(), 0u);
  editor.Handle(S(KeyCode::kOtherSpecial));
  editor.Handle(S(KeyCode::kRefused));
  EXPECT_EQ(screen.bell_count(), 2u);
}

TEST(LineEditor, HoldsAtMost255Characters) {
  ScreenModel screen;
  LineEditor editor(screen);
  for (int i = 0; i < 255; ++i) editor.Handle(C('a'));
  EXPECT_EQ(screen.bell_count(), 0u);
  editor.Handle(C('b'));
  // At the end of the line Right would append a blank, so on a full line it is refused like the
  // typed b.
  editor.Handle(S(KeyCode::kRight));
  EXPECT_EQ(screen.bell_count(), 2u);
  EXPECT_EQ(editor.text(), std::string(255, 'a'));
  // Overwriting keeps the length and is allowed; inserting is not.
  editor.Handle(S(KeyCode::kHome));
  editor.Handle(C('c'));
  EXPECT_EQ(screen.bell_count(), 2u);
  editor.Handle(S(KeyCode::kInsert));
  editor.Handle(C('d'));
  // A full line has no room even for the first blank, and Tab rings once, not once for each blank
  // it would insert.
  editor.Handle(S(KeyCode::kTab));
  EXPECT_EQ(screen.bell_count(), 4u);
  EXPECT_EQ(editor.text(), "c" + std::string(254, 'a'));
  // Tab stops at the limit with a bell.
  ScreenModel other;
  LineEditor near_full(other);
  for (int i = 0; i < 250; ++i) near_full.Handle(C('e'));
  // The next stop after 250 is 256, past the limit: five blanks bring the line to 255, then the
  // bell rings once.
  near_full.Handle(S(KeyCode::kTab));
  EXPECT_EQ(near_full.text(), std::string(250, 'e') + "     ");
  EXPECT_EQ(other.bell_count(), 1u);
}

TEST(LineEditor, InsertModeIsOffForEveryNewLine) {
  ScreenModel screen;
  {
    LineEditor first(screen);
    first.Handle(S(KeyCode::kInsert));
    EXPECT_TRUE(first.insert_mode());
  }
  // Insert mode belongs to the editor and not to the screen, so a new LineEditor on the same
  // screen starts in overwrite mode.
  LineEditor second(screen);
  EXPECT_FALSE(second.insert_mode());
  EXPECT_EQ(second.text(), "");
}

TEST(LineEditor, OutcomesThatEndTheLine) {
  ScreenModel screen;
  LineEditor editor(screen);
  editor.Handle(C('x'));
  EXPECT_EQ(editor.Handle(S(KeyCode::kEnter)), LineEditor::Outcome::kEnter);
  // A key that ends the line leaves the text alone and does not shut the editor, which still
  // answers the next key. Stopping at the first outcome other than kEditing is up to the caller.
  EXPECT_EQ(editor.Handle(S(KeyCode::kBreak)), LineEditor::Outcome::kBreak);
  EXPECT_EQ(editor.Handle(S(KeyCode::kEndOfInput)), LineEditor::Outcome::kEndOfInput);
  EXPECT_EQ(editor.text(), "x");
}

TEST(LineEditor, EchoWrapsFromTheStartColumnAndEndsInPendingWrap) {
  ScreenModel screen;
  screen.MoveCursor(3, 3);
  LineEditor editor(screen);
  // Columns 3 to 80 take 78 characters, so the row is exactly full.
  for (int i = 0; i < 78; ++i) editor.Handle(C('k'));
  // The cursor waits on the next row while typing goes on ...
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
  // ... and the line's end is column 81 of its last row, so a line end adds no empty row.
  editor.MoveCursorToEnd();
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 81);
  editor.Handle(C('l'));
  editor.Handle(S(KeyCode::kHome));
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 3);
  // Goes to the end of the text, not to the edit position, which Home has set to the start: 79
  // characters from column 3 end at row 4, column 2.
  editor.MoveCursorToEnd();
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 2);
  EXPECT_EQ(RowText(screen, 4), "l");
  // Escape has to blank both rows the line covers, not just the one the cursor is on.
  editor.Handle(S(KeyCode::kEscape));
  EXPECT_EQ(RowText(screen, 3), "");
  EXPECT_EQ(RowText(screen, 4), "");
}

TEST(LineEditor, StartInPendingWrapBeginsOnTheNextRow) {
  ScreenModel screen;
  screen.MoveCursor(24, 81);
  LineEditor editor(screen);  // the cursor needs row 25: the text area scrolls once
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
  editor.Handle(C('q'));
  EXPECT_EQ(RowText(screen, 24), "q");
  EXPECT_EQ(RowText(screen, 25), "");
}

}  // namespace
}  // namespace marvoc
