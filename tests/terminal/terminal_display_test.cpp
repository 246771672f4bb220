#include "terminal/terminal_display.h"

#include <gtest/gtest.h>

#include <string>

#include "ports/screen_model.h"
#include "terminal/fake_terminal.h"
#include "terminal/terminal_glyphs.h"

namespace marvoc {
namespace {

using testing::FakeTerminal;

void WriteText(ScreenModel& screen, std::string_view text) {
  for (char c : text) screen.Write(static_cast<std::uint8_t>(c));
}

// What the model's row should look like on the terminal, in its first `columns` cells.
std::string ExpectedRow(const ScreenModel& screen, int row, int columns) {
  std::string s;
  for (int c = 1; c <= columns; ++c) s += Cp437GlyphUtf8(screen.At(row, c));
  return s;
}

void ExpectTerminalShows(const FakeTerminal& term, const ScreenModel& screen, int rows,
                         int columns) {
  for (int r = 1; r <= rows; ++r) {
    EXPECT_EQ(term.Row(r, columns), ExpectedRow(screen, r, columns)) << "row " << r;
  }
  EXPECT_EQ(term.writes_outside, 0);
}

// The terminal's rows x columns cells show the model's from row top, column left.
void ExpectViewShows(const FakeTerminal& term, const ScreenModel& screen, int top, int left,
                     int rows, int columns) {
  for (int r = 1; r <= rows; ++r) {
    std::string expected;
    for (int c = 0; c < columns; ++c) expected += Cp437GlyphUtf8(screen.At(top + r - 1, left + c));
    EXPECT_EQ(term.Row(r, columns), expected) << "terminal row " << r;
  }
  EXPECT_EQ(term.writes_outside, 0);
}

int CountGlyphs(std::string_view frame) {
  // Every byte that is neither part of an escape sequence nor a UTF-8 continuation.
  int n = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const auto c = static_cast<unsigned char>(frame[i]);
    if (c == 0x1B) {
      while (i < frame.size() && !(frame[i] >= 0x40 && frame[i] <= 0x7E && frame[i] != '[')) ++i;
      continue;
    }
    if ((c & 0xC0) != 0x80 && c != 7) ++n;
  }
  return n;
}

TEST(TerminalDisplay, FirstFrameClearsAndDrawsTheWholeScreenInGreyOnBlack) {
  FakeTerminal term(25, 80);
  TerminalDisplay display(term);
  ScreenModel screen;
  screen.Clear();
  WriteText(screen, "Hello\r");
  screen.WriteGlyph(1);
  screen.WriteGlyph(176);
  screen.WriteGlyph(219);
  screen.WriteGlyph(227);
  display.Present(screen);

  ASSERT_EQ(term.frames.size(), 1u);
  EXPECT_EQ(term.clears, 1);
  EXPECT_EQ(term.colours, "0;37;40");
  EXPECT_EQ(CountGlyphs(term.frames[0]), 80 * 25);
  ExpectTerminalShows(term, screen, 25, 80);
  EXPECT_EQ(term.Row(2, 4), "☺░█π");
  EXPECT_FALSE(term.cursor_shown);
  EXPECT_EQ(term.cursor_row, 2);
  EXPECT_EQ(term.cursor_column, 5);
}

// At the end the terminal's cursor goes to column 1 of the row below the last one the screen
// used, so that the shell's prompt starts on a line of its own; below the terminal's last row
// the terminal scrolls by one.
TEST(TerminalDisplay, EndLeavesTheCursorBelowTheLastUsedRow) {
  struct Case {
    const char* name;
    int terminal_rows;
    std::string text;  // written on a cleared screen
    std::string last_frame;
  };
  std::string eleven_lines;
  for (int i = 0; i < 11; ++i) eleven_lines += "line\r";
  std::string full;
  for (int i = 0; i < 30; ++i) full += "scrolled\r";
  const Case cases[] = {
      {"a line left open", 25, eleven_lines + "Starting CPU Emulation.......", "\x1b[13;1H"},
      {"after a line end", 25, "one\rtwo\r", "\x1b[3;1H"},
      {"text below the cursor", 25, eleven_lines + "\x0b", "\x1b[12;1H"},
      {"nothing written", 25, "", "\x1b[1;1H"},
      {"the text area full", 25, full + "open", "\x1b[25;1H"},
      {"a short terminal", 20, full + "open", "\x1b[20;1H\r\n"},
  };
  for (const Case& c : cases) {
    FakeTerminal term(c.terminal_rows, 80);
    TerminalDisplay display(term);
    ScreenModel screen;
    screen.Clear();
    WriteText(screen, c.text);
    display.Present(screen);
    display.PresentAtEnd(screen);
    EXPECT_EQ(term.frames.back(), c.last_frame) << c.name;
  }
}

// NO_COLOR: not one colour sequence, nor a reset of colours; the cells are drawn all the same.
TEST(TerminalDisplay, WithoutColoursNoSgrSequenceIsSent) {
  FakeTerminal term(25, 80);
  TerminalDisplay display(term, TerminalCharset::Utf8(), /*colours=*/false);
  ScreenModel screen;
  screen.Clear();
  WriteText(screen, "Hello\r");
  display.Present(screen);
  WriteText(screen, "again");
  display.Present(screen);
  display.PresentAtEnd(screen);
  for (const std::string& frame : term.frames) {
    for (std::size_t at = frame.find("\x1b["); at != std::string::npos;
         at = frame.find("\x1b[", at + 1)) {
      const std::size_t end = frame.find_first_of("ABCDHJKlhm", at + 2);
      ASSERT_NE(end, std::string::npos);
      EXPECT_NE(frame[end], 'm') << frame.substr(at, end - at + 1);
    }
  }
  EXPECT_EQ(term.clears, 1);
  EXPECT_EQ(term.Row(2, 5), "again");
}

TEST(TerminalDisplay, EightBitCharsetWritesOneByteACellAndNoC1Byte) {
  FakeTerminal term(25, 80);
  term.single_byte_cells = true;
  const TerminalCharset latin1 = TerminalCharset::ForCodeset("ISO-8859-1");
  TerminalDisplay display(term, latin1);
  ScreenModel screen;
  screen.Clear();
  for (int b = 0; b < 256; ++b) screen.WriteGlyph(static_cast<std::uint8_t>(b));
  display.Present(screen);

  ASSERT_EQ(term.frames.size(), 1u);
  for (char c : term.frames[0]) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_FALSE(u >= 0x80 && u < 0xA0) << int{u};
  }
  for (int r = 1; r <= 25; ++r) {
    std::string expected;
    for (int c = 1; c <= 80; ++c) expected += latin1.Glyph(screen.At(r, c));
    EXPECT_EQ(term.Row(r, 80), expected) << "row " << r;
  }
  // Bytes 0-29: stand-ins, and ¶ § that the set has; 127-137: the house, accented letters;
  // 169-178: signs, then shades.
  EXPECT_EQ(term.Row(1, 30), " oOv****#o#o+dd*><|!\xB6\xA7-|^v><L-");
  EXPECT_EQ(term.Row(2, 58).substr(47), "^\xC7\xFC\xE9\xE2\xE4\xE0\xE5\xE7\xEA\xEB");
  EXPECT_EQ(term.Row(3, 19).substr(9), "-\xAC\xBD\xBC\xA1\xAB\xBB###");
  EXPECT_EQ(term.writes_outside, 0);
}

TEST(TerminalDisplay, LaterFramesWriteOnlyTheChangedCells) {
  FakeTerminal term(25, 80);
  TerminalDisplay display(term);
  ScreenModel screen;
  screen.Clear();
  WriteText(screen, "abcdefghij");
  display.Present(screen);

  // Nothing changed: nothing written.
  display.Present(screen);
  EXPECT_EQ(term.frames.size(), 1u);

  screen.MoveCursor(3, 5);
  WriteText(screen, "X");
  screen.MoveCursor(3, 60);
  WriteText(screen, "Y");
  screen.MoveCursor(1, 3);
  WriteText(screen, "C");  // the same byte as before: not a change
  display.Present(screen);
  ASSERT_EQ(term.frames.size(), 2u);
  EXPECT_EQ(term.clears, 1);
  EXPECT_EQ(CountGlyphs(term.frames[1]), 2 + 1);  // X, Y, and c -> C
  ExpectTerminalShows(term, screen, 25, 80);

  // A scroll changes every text row, and the frame redraws them without clearing.
  screen.MoveCursor(24, 1);
  screen.LineEnd();
  display.Present(screen);
  EXPECT_EQ(term.clears, 1);
  ExpectTerminalShows(term, screen, 25, 80);
}

TEST(TerminalDisplay, CursorShownOnlyWhileTheModelShowsIt) {
  FakeTerminal term(25, 80);
  TerminalDisplay display(term);
  ScreenModel screen;
  screen.Clear();
  display.Present(screen);
  EXPECT_FALSE(term.cursor_shown);

  WriteText(screen, "? ");
  screen.set_cursor_visible(true);
  display.Present(screen);
  EXPECT_TRUE(term.cursor_shown);
  EXPECT_EQ(term.cursor_row, 1);
  EXPECT_EQ(term.cursor_column, 3);

  // Column 81, the pending wrap, is shown on column 80.
  screen.MoveCursor(5, 81);
  display.Present(screen);
  EXPECT_EQ(term.cursor_row, 5);
  EXPECT_EQ(term.cursor_column, 80);

  // Hidden again, the cursor still stands at the model's cursor (where the run leaves it).
  screen.set_cursor_visible(false);
  screen.MoveCursor(7, 1);
  display.Present(screen);
  EXPECT_FALSE(term.cursor_shown);
  EXPECT_EQ(term.cursor_row, 7);
  EXPECT_EQ(term.cursor_column, 1);
}

TEST(TerminalDisplay, RingsOncePerFrameWithNewBells) {
  FakeTerminal term(25, 80);
  TerminalDisplay display(term);
  ScreenModel screen;
  screen.Clear();
  display.Present(screen);
  screen.Bell();
  display.Present(screen);
  EXPECT_EQ(term.bells, 1);
  WriteText(screen, "a");
  display.Present(screen);
  EXPECT_EQ(term.bells, 1);
  screen.Write(7);
  screen.Write(7);
  display.Present(screen);
  EXPECT_EQ(term.bells, 2);
}

TEST(TerminalDisplay, SmallTerminalShowsTheTopLeftPartOfOutput) {
  FakeTerminal term(10, 40);
  TerminalDisplay display(term);
  ScreenModel screen;
  screen.Clear();
  for (int i = 0; i < 20; ++i) {
    WriteText(screen, std::string(79, static_cast<char>('A' + i)) + "|\r");
  }
  display.Present(screen);
  ExpectViewShows(term, screen, 1, 1, 10, 40);
  // The cursor (row 21) is off the terminal: parked within it.
  EXPECT_FALSE(term.cursor_shown);
  EXPECT_LE(term.cursor_row, 10);

  WriteText(screen, "more");
  display.Present(screen);
  ExpectViewShows(term, screen, 1, 1, 10, 40);

  // Bigger than 80x25: the screen sits in the top-left corner, all of it.
  term.Resize(30, 100);
  display.Present(screen);
  EXPECT_EQ(term.clears, 2);
  ExpectViewShows(term, screen, 1, 1, 25, 80);
  EXPECT_EQ(term.Row(1, 100).substr(80), std::string(20, ' '));
  EXPECT_EQ(term.Row(26, 80), std::string(80, ' '));
  EXPECT_EQ(term.cursor_row, screen.row());
  EXPECT_EQ(term.cursor_column, screen.column());
}

TEST(TerminalDisplay, SmallTerminalFollowsTheCursorWhileAnAnswerIsTyped) {
  FakeTerminal term(12, 40);
  TerminalDisplay display(term);
  ScreenModel screen;
  screen.Clear();
  for (int i = 0; i < 20; ++i) {
    WriteText(screen, std::string(79, static_cast<char>('A' + i)) + "|\r");
  }
  WriteText(screen, "? ");
  screen.set_cursor_visible(true);
  display.Present(screen);
  // Rows 10-21: the question row at the bottom of the terminal.
  ExpectViewShows(term, screen, 10, 1, 12, 40);
  EXPECT_TRUE(term.cursor_shown);
  EXPECT_EQ(term.cursor_row, 12);
  EXPECT_EQ(term.cursor_column, 3);

  // The cursor and the view that must hold it, as the answer is typed and edited.
  struct Step {
    int column;  // the model's cursor column on row 21
    int view_left;
    int cursor_column;  // on the terminal
  };
  const Step steps[] = {
      {63, 24, 40},  // typed past the right edge: the view moves just far enough
      {30, 24, 7},   // back within the view: it stays
      {3, 3, 1},     // left of it: it moves left just far enough
      {81, 41, 40},  // the pending wrap after column 80: the right end of the screen
  };
  for (const Step& step : steps) {
    if (step.column > screen.column()) {
      WriteText(screen, std::string(static_cast<std::size_t>(step.column - screen.column()), 'x'));
    }
    screen.MoveCursor(21, step.column);
    display.Present(screen);
    ExpectViewShows(term, screen, 10, step.view_left, 12, 40);
    EXPECT_TRUE(term.cursor_shown) << step.column;
    EXPECT_EQ(term.cursor_row, 12) << step.column;
    EXPECT_EQ(term.cursor_column, step.cursor_column) << step.column;
  }

  // A size change while the answer waits: the view follows the cursor on the new size too, and
  // once the terminal holds the whole screen it is shown from the top-left corner.
  term.Resize(20, 60);
  display.RedrawIfResized();
  ExpectViewShows(term, screen, 6, 21, 20, 60);  // rows 6-25: the view stays within the screen
  EXPECT_EQ(term.cursor_row, 16);
  EXPECT_EQ(term.cursor_column, 60);
  term.Resize(25, 80);
  display.RedrawIfResized();
  ExpectViewShows(term, screen, 1, 1, 25, 80);
  EXPECT_EQ(term.cursor_row, 21);
  EXPECT_EQ(term.cursor_column, 80);

  // The answer done, output shows the top-left part again.
  term.Resize(12, 40);
  screen.set_cursor_visible(false);
  screen.LineEnd();
  WriteText(screen, "Redo from start");
  display.Present(screen);
  ExpectViewShows(term, screen, 1, 1, 12, 40);
  EXPECT_FALSE(term.cursor_shown);
}

TEST(TerminalDisplay, RedrawAfterResizeUsesTheLastFrame) {
  FakeTerminal term(25, 80);
  TerminalDisplay display(term);
  ScreenModel screen;
  screen.Clear();
  WriteText(screen, "Load which file?\r? ab");
  screen.set_cursor_visible(true);
  display.Present(screen);

  display.RedrawIfResized();  // no resize: nothing
  EXPECT_EQ(term.frames.size(), 1u);

  term.Resize(25, 80);
  display.RedrawIfResized();
  ASSERT_EQ(term.frames.size(), 2u);
  ExpectTerminalShows(term, screen, 25, 80);
  EXPECT_TRUE(term.cursor_shown);
  EXPECT_EQ(term.cursor_column, 5);
}

TEST(TerminalDisplay, TickDrawsAtABoundedRate) {
  FakeTerminal term(25, 80);
  TerminalDisplay display(term);
  ScreenModel screen;
  screen.Clear();
  term.now_nanos = 1'000'000'000;
  auto tick_many = [&](int n) {
    for (int i = 0; i < n; ++i) {
      WriteText(screen, "line\r");
      display.Tick(screen);
    }
  };
  tick_many(TerminalDisplay::kTicksPerClockCheck - 1);
  EXPECT_TRUE(term.frames.empty());  // the clock is not even looked at yet
  tick_many(1);
  EXPECT_EQ(term.frames.size(), 1u);

  // Within the frame interval, however many ticks: no frame.
  tick_many(1000);
  EXPECT_EQ(term.frames.size(), 1u);
  term.now_nanos += TerminalDisplay::kFrameIntervalNanos;
  tick_many(TerminalDisplay::kTicksPerClockCheck);
  EXPECT_EQ(term.frames.size(), 2u);

  // Present always draws what is pending.
  WriteText(screen, "last");
  display.Present(screen);
  EXPECT_EQ(term.frames.size(), 3u);
  ExpectTerminalShows(term, screen, 25, 80);
}

}  // namespace
}  // namespace marvoc
