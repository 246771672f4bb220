/*
 * Drives a ScreenModel through its writing calls and checks the cells, the cursor and the change
 * count that result. The early tests pin the basic rules: rows and columns count from 1, text
 * scrolls in rows 1 to 24, and column 81 means that a wrap is pending. Later ones compare two
 * screens given the same content, one through a fast call (runs, padded lines, bottom lines) and
 * one through smaller steps. Both screens must get the same setup first, since leftovers in the
 * rows are what tells the ways apart.
 */
#include "ports/screen_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/screen_text.h"

namespace marvoc {
namespace {

// Goes through Write(), so control bytes act; WriteGlyph() and WriteGlyphs() draw them instead.
void WriteAll(ScreenModel& screen, std::string_view text) {
  for (const char c : text) screen.Write(static_cast<std::uint8_t>(c));
}

TEST(ScreenModel, StartsBlankWithCursorHome) {
  ScreenModel screen;
  for (int r = 1; r <= ScreenModel::kRows; ++r) EXPECT_EQ(screen.RowBytes(r), std::string(80, ' '));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_FALSE(screen.cursor_visible());
}

TEST(ScreenModel, HundredCharactersWrapAtColumnEighty) {
  ScreenModel screen;
  WriteAll(screen, std::string(80, 'a') + std::string(20, 'b'));
  EXPECT_EQ(RowText(screen, 1), std::string(80, 'a'));
  EXPECT_EQ(RowText(screen, 2), std::string(20, 'b'));
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 21);
}

TEST(ScreenModel, EightyCharactersThenLineEndTakeOneRow) {
  ScreenModel screen;
  WriteAll(screen, std::string(80, 'a'));
  EXPECT_EQ(screen.row(), 1);
  // Filling column 80 does not wrap yet: the cursor waits at 81 until another glyph or a line end
  // comes, so a full row followed by a line end leaves no empty row behind it.
  EXPECT_EQ(screen.column(), 81);
  screen.Write(13);
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 1);
  screen.Write('b');
  EXPECT_EQ(RowText(screen, 2), "b");
}

TEST(ScreenModel, LineEndOnRow24ScrollsTextAreaAndLeavesRow25Blank) {
  ScreenModel screen;
  for (int r = 1; r <= 24; ++r) {
    WriteAll(screen, "row " + std::to_string(r));
    if (r < 24) screen.LineEnd();
  }
  // The line end skipped in the loop, sent as byte 10, which acts like 13 and LineEnd(). Only rows
  // 1 to 24 move up; row 25 takes no part.
  screen.Write(10);
  EXPECT_EQ(RowText(screen, 1), "row 2");
  EXPECT_EQ(RowText(screen, 23), "row 24");
  EXPECT_EQ(RowText(screen, 24), "");
  EXPECT_EQ(RowText(screen, 25), "");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
}

TEST(ScreenModel, ManyScrollsKeepRowOrderAndRow25Blank) {
  ScreenModel screen;
  for (int line = 1; line <= 1000; ++line) {
    WriteAll(screen, "line " + std::to_string(line));
    screen.LineEnd();
  }
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(RowText(screen, r), "line " + std::to_string(977 + r));
  EXPECT_EQ(RowText(screen, 24), "");
  EXPECT_EQ(RowText(screen, 25), "");
  // Wrapping off row 24 scrolls as well.
  screen.MoveCursor(24, 80);
  // The x fills column 80 and only leaves the wrap pending; the y then wraps, which scrolls the x
  // up to row 23.
  WriteAll(screen, "xy");
  EXPECT_EQ(RowText(screen, 23), std::string(79, ' ') + "x");
  EXPECT_EQ(RowText(screen, 24), "y");
  EXPECT_EQ(RowText(screen, 25), "");
}

// Many glyphs at once land where one glyph at a time would: across the wrap at column 80,
// from the pending-wrap column 81, and through scrolls.
TEST(ScreenModel, GlyphRunsDrawAsSingleGlyphsWould) {
  const std::size_t lengths[] = {0, 1, 79, 80, 81, 160, 1000};
  const int start_columns[] = {1, 2, 80, 81};
  for (std::size_t length : lengths) {
    for (int column : start_columns) {
      ScreenModel one_by_one, in_runs;
      std::string text;
      // The values run from 1 to 251, so they include bytes such as 7 and 13 that must be drawn as
      // cells here. The period of 251 does not fit the 80 columns, so neighbouring full rows
      // differ and a misplaced row shows.
      for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(i % 251 + 1));
      for (ScreenModel* screen : {&one_by_one, &in_runs}) screen->MoveCursor(24, column);
      for (const char c : text) one_by_one.WriteGlyph(static_cast<std::uint8_t>(c));
      in_runs.WriteGlyphs(text);
      for (int r = 1; r <= ScreenModel::kRows; ++r) {
        EXPECT_EQ(in_runs.RowBytes(r), one_by_one.RowBytes(r)) << length << " " << column;
      }
      EXPECT_EQ(in_runs.row(), one_by_one.row()) << length << " " << column;
      EXPECT_EQ(in_runs.column(), one_by_one.column()) << length << " " << column;
    }
  }
}

TEST(ScreenModel, CursorControlBytes) {
  struct Case {
    int row, column;
    std::uint8_t byte;
    int want_row, want_column;
  };
  // From the pending column 81 the move right goes to the start of the next row, the move left
  // back to 80, and a tab first wraps and then writes eight blanks, ending at column 9. Right at
  // row 24, column 80 stays put, and up and down stop at rows 1 and 24.
  const Case cases[] = {
      {5, 10, 28, 5, 11}, {5, 80, 28, 6, 1},  {24, 80, 28, 24, 80}, {5, 81, 28, 6, 1},
      {5, 10, 29, 5, 9},  {5, 1, 29, 4, 80},  {1, 1, 29, 1, 1},     {5, 81, 29, 5, 80},
      {5, 10, 30, 4, 10}, {1, 10, 30, 1, 10}, {5, 10, 31, 6, 10},   {24, 10, 31, 24, 10},
      {5, 10, 11, 1, 1},  {5, 10, 13, 6, 1},  {5, 81, 10, 6, 1},    {5, 10, 7, 5, 10},
      {5, 1, 9, 5, 9},    {5, 8, 9, 5, 9},    {5, 9, 9, 5, 17},     {5, 80, 9, 5, 81},
      {5, 81, 9, 6, 9},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    // Rows 1 to 6 are full, so that a blank drawn there by mistake would show.
    WriteAll(screen, std::string(80 * 6, '#'));
    screen.MoveCursor(c.row, c.column);
    const std::string before(screen.RowBytes(c.row));
    screen.Write(c.byte);
    EXPECT_EQ(screen.row(), c.want_row) << int(c.byte) << " from " << c.row << "," << c.column;
    EXPECT_EQ(screen.column(), c.want_column)
        << int(c.byte) << " from " << c.row << "," << c.column;
    if (c.byte != 9) {
      EXPECT_EQ(screen.RowBytes(c.row), before) << "byte " << int(c.byte) << " drew a cell";
    }
  }
}

TEST(ScreenModel, TabWritesAtLeastOneBlank) {
  ScreenModel screen;
  WriteAll(screen, std::string(80 * 2, '#'));
  // Tab stops are at columns 9, 17 and so on. From column 8 that is one blank, from column 3 six,
  // up to column 8; the cells from the stop on keep their text.
  screen.MoveCursor(1, 8);
  screen.Write(9);
  EXPECT_EQ(RowText(screen, 1), std::string(7, '#') + " " + std::string(72, '#'));
  screen.MoveCursor(2, 3);
  screen.Write(9);
  EXPECT_EQ(screen.RowBytes(2).substr(0, 10), "##      ##");
}

TEST(ScreenModel, BellCountsAndFormFeedClears) {
  ScreenModel screen;
  WriteAll(screen, "abc\a\a");
  EXPECT_EQ(screen.bell_count(), 2u);
  EXPECT_EQ(RowText(screen, 1), "abc");
  screen.MoveCursor(25, 1);  // kept on row 24
  EXPECT_EQ(screen.row(), 24);
  WriteAll(screen, "z\f");
  EXPECT_EQ(RowText(screen, 1), "");
  EXPECT_EQ(RowText(screen, 24), "");
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(ScreenModel, OtherControlBytesAndAnyGlyphAreDrawn) {
  ScreenModel screen;
  const std::string drawn = {'\0', '\x01', '\x08', '\x1b', '\x1a', '\x7f', '\xff', '\x06'};
  WriteAll(screen, drawn);
  EXPECT_EQ(screen.RowBytes(1).substr(0, drawn.size()), drawn);
  for (const std::uint8_t acting : {7, 9, 10, 11, 12, 13, 28, 29, 30, 31}) {
    // Drawn as glyphs, the acting bytes neither ring nor move the cursor except by one column
    // each: 8 + 10 cells leave it at column 19.
    screen.WriteGlyph(acting);
  }
  EXPECT_EQ(screen.RowBytes(1).substr(drawn.size(), 10), "\a\t\n\v\f\r\x1c\x1d\x1e\x1f");
  EXPECT_EQ(screen.bell_count(), 0u);
  EXPECT_EQ(screen.column(), static_cast<int>(drawn.size()) + 11);
}

TEST(ScreenModel, ChangeCountGoesUpOnEveryChange) {
  ScreenModel screen;
  std::uint64_t last = screen.change_count();
  // Tells whether the count rose since the last call and takes the new value as the next base, so
  // each step below is judged alone. The last call, with no step before it, must give false.
  auto changed = [&] {
    const bool up = screen.change_count() > last;
    last = screen.change_count();
    return up;
  };
  screen.Write('a');
  EXPECT_TRUE(changed());
  screen.Write(28);
  EXPECT_TRUE(changed());
  // Text left on an open line, as "Starting CPU Emulation.......": no line end follows to count.
  screen.WriteGlyphs("abc");
  EXPECT_TRUE(changed());
  screen.LineEnd();
  EXPECT_TRUE(changed());
  screen.set_cursor_visible(true);
  EXPECT_TRUE(changed());
  screen.Bell();
  EXPECT_TRUE(changed());
  screen.MoveCursor(3, 3);
  EXPECT_TRUE(changed());
  screen.Clear();
  EXPECT_TRUE(changed());
  EXPECT_FALSE(changed());
}

// A short line written with one fixed copy of its blank-padded 16 bytes changes the screen as
// the same bytes drawn one by one would, whatever the rows held before: text beyond the line's
// end that any writer left (drawn cells, runs, tabs, lines) stays, and rows a scroll or a
// clearing blanked take the copy.
TEST(ScreenModel, PaddedShortLinesDrawAsSingleGlyphsWould) {
  // Each setup leaves other cells or another cursor position behind. The x at column 12 lies
  // beyond a 5-character line but inside its 16-byte copy, and the row of l is reached again by
  // moving up with byte 30. Thirty lines scroll and leave rows of mixed length, and byte 12 blanks
  // a long row, which a copy may then cover.
  const std::function<void(ScreenModel&)> setups[] = {
      [](ScreenModel&) {},
      [](ScreenModel& s) { s.WriteGlyphs(std::string(40, 'r')); },
      [](ScreenModel& s) {
        s.MoveCursor(1, 12);
        s.WriteGlyph('x');
      },
      [](ScreenModel& s) { WriteAll(s, "\t\tT"); },
      [](ScreenModel& s) {
        s.WriteGlyphLine(std::string(30, 'l'));
        s.Write(30);
      },
      [](ScreenModel& s) {
        for (int r = 0; r < 30; ++r) s.WriteGlyphLine(std::string(20 + r, 'a' + r % 26));
        s.MoveCursor(20, 1);
      },
      [](ScreenModel& s) {
        s.WriteGlyphs(std::string(70, 'c'));
        s.Write(12);
      },
  };
  for (const std::size_t length : {0, 1, 5, 15, 16}) {
    char padded[16];
    std::memset(padded, ' ', sizeof padded);
    for (std::size_t i = 0; i < length; ++i) padded[i] = static_cast<char>('A' + i);
    for (std::size_t k = 0; k < std::size(setups); ++k) {
      ScreenModel copied, drawn;
      setups[k](copied);
      setups[k](drawn);
      for (int line = 0; line < 40; ++line) {
        if (line == 3) {  // back over rows the setup wrote
          copied.MoveCursor(1, 1);
          drawn.MoveCursor(1, 1);
        }
        copied.WriteGlyphLine(padded, length);
        for (std::size_t i = 0; i < length; ++i) drawn.WriteGlyph(padded[i]);
        drawn.LineEnd();
        for (int r = 1; r <= ScreenModel::kRows; ++r) {
          ASSERT_EQ(copied.RowBytes(r), drawn.RowBytes(r))
              << "setup " << k << ", length " << length << ", line " << line << ", row " << r;
        }
        ASSERT_EQ(copied.row(), drawn.row());
        ASSERT_EQ(copied.column(), drawn.column());
      }
    }
  }
}

// Lines and no-lines written at the bottom row in any mix give the screen that drawing the
// lines alone gives, over rows that long and short lines left behind; the bottom-row write
// declines (changing nothing) wherever the cursor is not at the start of a blank row 24.
TEST(ScreenModel, BottomLinesAndNoLinesDrawAsTheLinesAloneWould) {
  std::mt19937 random(2600);
  for (int round = 0; round < 20; ++round) {
    ScreenModel fast, drawn;
    for (int r = 0; r < 30; ++r) {  // rows of every length, then the cursor at row 24
      const std::string text(static_cast<std::size_t>(random() % 81),
                             static_cast<char>('a' + r % 26));
      fast.WriteGlyphLine(text);
      drawn.WriteGlyphLine(text);
    }
    for (int i = 0; i < 100; ++i) {
      const bool line = random() % 2 == 0;
      const std::size_t length = line ? random() % 17 : 0;
      char padded[16];
      std::memset(padded, ' ', sizeof padded);
      for (std::size_t k = 0; k < length; ++k) padded[k] = static_cast<char>('A' + (i + k) % 26);
      const std::uint64_t changes = fast.change_count();
      // A no-line passes 0 as its line count and must change nothing. Should the call decline, a
      // real line is written the ordinary way, so that both screens stay in step.
      if (!fast.WriteBottomLine(padded, length, line ? 1 : 0)) {
        ASSERT_EQ(fast.change_count(), changes);
        if (line) fast.WriteGlyphLine(padded, length);
      }
      if (line) {
        for (std::size_t k = 0; k < length; ++k) drawn.WriteGlyph(padded[k]);
        drawn.LineEnd();
      }
      ASSERT_EQ(fast.change_count() > changes, line);
      for (int r = 1; r <= ScreenModel::kRows; ++r) {
        ASSERT_EQ(fast.RowBytes(r), drawn.RowBytes(r)) << "round " << round << ", line " << i;
      }
      ASSERT_EQ(fast.row(), drawn.row());
      ASSERT_EQ(fast.column(), drawn.column());
    }
  }
  ScreenModel screen;
  const char blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  EXPECT_FALSE(screen.WriteBottomLine(blanks, 0, 1));  // row 1
  screen.MoveCursor(24, 2);
  EXPECT_FALSE(screen.WriteBottomLine(blanks, 0, 1));  // column 2
  // The x at column 2 and the cursor back at column 1 leave the row's content as the one reason to
  // decline.
  screen.WriteGlyph('x');
  screen.MoveCursor(24, 1);
  EXPECT_FALSE(screen.WriteBottomLine(blanks, 0, 1));  // row 24 not blank
  EXPECT_EQ(RowText(screen, 24), " x");
}

// A run of lines at the bottom row, of any length (fewer than 23 lines, exactly 23 or 24, many
// more), with no-lines among them, leaves the rows, cursor and change count that writing its
// lines one at a time leaves, over rows that long and short lines left behind.
TEST(ScreenModel, RunsOfBottomLinesLeaveWhatLinesOneByOneLeave) {
  std::mt19937 random(2601);
  for (const std::size_t count : {0, 1, 22, 23, 24, 25, 40, 47, 48, 200, 1000}) {
    for (int round = 0; round < 8; ++round) {
      ScreenModel run, single;
      const int setup_rows = 24 + static_cast<int>(random() % 24);
      for (int r = 0; r < setup_rows; ++r) {
        const std::string text(static_cast<std::size_t>(random() % 81),
                               static_cast<char>('a' + r % 26));
        run.WriteGlyphLine(text);
        single.WriteGlyphLine(text);
      }
      // Both vectors have their full size from the start: lines keeps pointers into padded, which
      // growth would make invalid.
      std::vector<std::array<char, 16>> padded(count);
      std::vector<ScreenModel::BottomLine> lines(count);
      std::uint64_t total = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const unsigned line = random() % 3 != 0 ? 1 : 0;
        const std::size_t size = line != 0 ? random() % 17 : 0;
        padded[i].fill(' ');
        for (std::size_t k = 0; k < size; ++k) padded[i][k] = static_cast<char>('A' + (i + k) % 26);
        lines[i] = ScreenModel::BottomLine{padded[i].data(), size, line};
        // WriteBottomLines() is given this sum beside the lines themselves, so it must count
        // exactly the entries that are real lines.
        total += line;
      }
      ASSERT_TRUE(run.AtBlankBottom());
      const std::uint64_t run_changes = run.change_count();
      const std::uint64_t single_changes = single.change_count();
      run.WriteBottomLines(count, total, [&](std::size_t i) { return lines[i]; });
      for (std::size_t i = 0; i < count; ++i) {
        // The cast turns the pointer back into the reference to 16 chars that the call takes.
        // ASSERT_TRUE also shows that the screen stays at a blank bottom row from line to line.
        ASSERT_TRUE(single.WriteBottomLine(*reinterpret_cast<const char(*)[16]>(padded[i].data()),
                                           lines[i].size, lines[i].lines));
      }
      for (int r = 1; r <= ScreenModel::kRows; ++r) {
        ASSERT_EQ(run.RowBytes(r), single.RowBytes(r)) << count << " lines, row " << r;
      }
      EXPECT_TRUE(run.AtBlankBottom());
      EXPECT_EQ(run.change_count() - run_changes, single.change_count() - single_changes);
      // Both go on alike: the rows each one's bookkeeping says are blank are blank.
      const std::string long_line(80, '#');
      // Short lines among long ones would reveal a row wrongly taken as blank, since old text
      // beyond their end would then differ between the screens. The x makes each following line
      // start at column 2, so that the 80-character ones wrap.
      for (int r = 0; r < 24; ++r) {
        run.WriteGlyphLine(std::string_view(long_line).substr(0, r % 3 == 0 ? 5 : 80));
        single.WriteGlyphLine(std::string_view(long_line).substr(0, r % 3 == 0 ? 5 : 80));
        run.WriteGlyph('x');
        single.WriteGlyph('x');
      }
      for (int r = 1; r <= ScreenModel::kRows; ++r) ASSERT_EQ(run.RowBytes(r), single.RowBytes(r));
    }
  }
}

}  // namespace
}  // namespace marvoc
