#include <gtest/gtest.h>

#include <string>

#include "console/console_fixture.h"
#include "console/screen_text.h"
#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

TEST(AskText, ReturnsTheValueAndEndsTheLine) {
  ConsoleFixture f(false);
  f.keys.Line("  abc  ");
  EXPECT_EQ(f.io.AskText(""), "abc");
  EXPECT_EQ(RowText(f.screen, 1), "?   abc");
  EXPECT_EQ(f.screen.row(), 2);
  EXPECT_EQ(f.screen.column(), 1);
  EXPECT_FALSE(f.screen.cursor_visible());
}

TEST(AskText, CursorShownAndScreenPresentedBeforeEveryKey) {
  ConsoleFixture f(false);
  f.keys.Line("ab");
  f.io.AskText("");
  EXPECT_EQ(f.display.presents, 3);
  for (const bool visible : f.display.cursor_visible_at_present) EXPECT_TRUE(visible);
  EXPECT_EQ(f.keys.reads(), 3);
}

TEST(AskText, RedoFromStartOnTheScreen) {
  ConsoleFixture f(false);
  f.keys.Line("a,b").Line("ok");
  EXPECT_EQ(f.io.AskText(""), "ok");
  EXPECT_EQ(RowText(f.screen, 1), "? a,b");
  EXPECT_EQ(RowText(f.screen, 2), "");
  EXPECT_EQ(RowText(f.screen, 3), "Redo from start");
  EXPECT_EQ(RowText(f.screen, 4), "? ok");
  EXPECT_EQ(f.screen.row(), 5);
}

TEST(AskText, RedoFromStartInRedirectedOutput) {
  ConsoleFixture f(true);
  f.keys.Line("\"ab\"c").Line(",").Line(" x ");
  EXPECT_EQ(f.io.AskText(""), "x");
  EXPECT_EQ(f.sink.bytes(),
            "? \"ab\"c\r\n\r\nRedo from start\r\n"
            "? ,\r\n\r\nRedo from start\r\n"
            "?  x \r\n");
  // The echo stays on the screen; redirected output never touches it otherwise.
  EXPECT_EQ(RowText(f.screen, 1), "\"ab\"c, x");
}

// TERM=dumb: the terminal in line mode has shown the answer and its line end as they were
// typed, so the output gets no second copy; the rest of the sequence is as ever.
TEST(AskText, TerminalThatEchoesAnswersGetsNoCopyOfThem) {
  ConsoleFixture f(true, /*terminal_echoes_answers=*/true);
  f.keys.Line("a,b").Line(" x ");
  EXPECT_EQ(f.io.AskText(""), "x");
  f.io.PrintText("next", true);
  EXPECT_EQ(f.sink.bytes(), "? \r\nRedo from start\r\n? next\r\n");
}

TEST(AskText, RedirectedOutputGetsTheAnswerOnlyWhenComplete) {
  ConsoleFixture f(true);
  f.keys.Type("abc").Press(KeyCode::kBackspace).Press(KeyCode::kHome).Type("X").Line("");
  EXPECT_EQ(f.io.AskText(""), "Xb");
  EXPECT_EQ(f.sink.bytes(), "? Xb\r\n");
  EXPECT_EQ(f.io.CurrentColumn(), 1);
  EXPECT_GT(f.sink.flush_count(), 0);  // the question reaches the stream before the wait
}

TEST(AskText, TwoHundredFiftySixthCharacterRingsTheBell) {
  ConsoleFixture f(false);
  f.keys.Line(std::string(256, 'x'));
  EXPECT_EQ(f.io.AskText(""), std::string(255, 'x'));
  EXPECT_EQ(f.screen.bell_count(), 1u);
  // "? " and 255 characters: 257 cells, so four rows; the line end follows the last one.
  EXPECT_EQ(RowText(f.screen, 4), std::string(17, 'x'));
  EXPECT_EQ(f.screen.row(), 5);
}

TEST(AskText, EndOfInputRaisesInputPastEndOfFile) {
  ConsoleFixture f(false);
  f.keys.Type("ab");
  try {
    f.io.AskText("");
    FAIL() << "returned";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::kInputPastEndOfFile);
  }
  EXPECT_EQ(f.screen.column(), 5);
  EXPECT_FALSE(f.screen.cursor_visible());
}

TEST(AskText, BreakEndsTheProgramWithTheCursorAfterTheText) {
  for (const bool redirected : {false, true}) {
    ConsoleFixture f(redirected);
    f.keys.Type("abc").Press(KeyCode::kHome).Press(KeyCode::kBreak).Line("never");
    try {
      f.io.AskText("");
      FAIL() << "returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind, EndKind::kBreak);
    }
    EXPECT_EQ(f.screen.row(), 1);
    // In redirected mode "? " went to the stream, so the echo starts at column 1.
    EXPECT_EQ(f.screen.column(), redirected ? 4 : 6);
    EXPECT_EQ(RowText(f.screen, 1), redirected ? "abc" : "? abc");
    EXPECT_EQ(f.sink.bytes(), redirected ? "? " : "");
  }
}

TEST(AskText, EchoDrawsGlyphsAndScrollsOffRow24) {
  ConsoleFixture f(false);
  for (int i = 0; i < 23; ++i) f.io.PrintText("line " + std::to_string(i + 1), true);
  const std::string answer = std::string("\r\n\a\x1b") + std::string(196, 'w');  // 200 characters
  f.keys.Line(answer);
  EXPECT_EQ(f.io.AskText(""), answer);
  EXPECT_EQ(f.screen.bell_count(), 0u);
  // "? " plus 200 characters take three rows from row 24: two scrolls, then the line end a third.
  EXPECT_EQ(RowText(f.screen, 20), "line 23");
  EXPECT_EQ(f.screen.RowBytes(21).substr(0, 6), "? \r\n\a\x1b");
  EXPECT_EQ(RowText(f.screen, 23), std::string(42, 'w'));
  EXPECT_EQ(RowText(f.screen, 24), "");
  EXPECT_EQ(RowText(f.screen, 25), "");
  EXPECT_EQ(f.screen.row(), 24);
}

}  // namespace
}  // namespace marvoc
