/*
 * Prints texts and numbers through a console and checks where they land, on the 80-column screen
 * and in redirected output. A ConsoleFixture built with false shows its output on a screen model;
 * one built with true collects the bytes in a sink instead. One table of item sequences runs
 * through both modes, so a line has to break in front of the same item in each. The other tests
 * cover control bytes, the column counter, prepared lines, display ticks and the end of the run.
 */
#include "console/console_io.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "console/number_item.h"
#include "console/screen_text.h"

namespace marvoc {
namespace {

// A number item is a minus sign or a blank, the digits and one more blank, and the fit rule counts
// them all: 5 takes 3 columns, 32767 takes 7. INT32_MIN has no positive counterpart in 32 bits, so
// negating it before taking the digits would overflow.
TEST(NumberItemText, SignDigitsAndTrailingBlank) {
  struct Case {
    std::int32_t number;
    const char* text;
  };
  const Case cases[] = {
      {5, " 5 "},
      {0, " 0 "},
      {-12, "-12 "},
      {32767, " 32767 "},
      {-32768, "-32768 "},
      {INT32_MAX, " 2147483647 "},
      {INT32_MIN, "-2147483648 "},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberItemText(c.number), c.text) << c.number;
}

// One item: a text or a number, with the line ended after it or left open.
struct Item {
  bool is_number;
  std::string text;
  std::int32_t number;
  bool end_line;
};
Item Text(std::string text, bool end_line) { return Item{false, std::move(text), 0, end_line}; }
Item Number(std::int32_t number, bool end_line) { return Item{true, "", number, end_line}; }

void PrintItems(ConsoleIo& io, const std::vector<Item>& items) {
  for (const Item& item : items) {
    if (item.is_number) {
      io.PrintNumber(item.number, item.end_line);
    } else {
      io.PrintText(item.text, item.end_line);
    }
  }
}

// 29 characters long: the cursor stands at column 30 after it, and 81 - 30 = 51 more characters
// fit in the row.
const std::string kStarting = "Starting CPU Emulation.......";

struct FitCase {
  const char* name;
  std::vector<Item> items;
  // A closing empty string checks that the row after the last line end stayed blank; rows beyond
  // the list are not compared.
  std::vector<std::string> rows;  // screen rows from row 1, trailing blanks removed
  int row, column;                // the screen cursor afterwards
  std::string bytes;              // what redirected output gets
};

// An item fits when it is no longer than 81 minus the cursor column. If it does not fit, the line
// is ended first, except at column 1, where a new line would give no more room and the text just
// wraps. Column 81 stands for a full row whose wrap is still pending: an empty text fits there,
// one character does not.
std::vector<FitCase> FitCases() {
  // Leaves the cursor at column 77 with 4 columns free: " 12 " fits and ends at column 81, while "
  // 123 " needs 5, moves to row 2 and ends at column 6.
  const std::string x76(76, 'x');
  return {
      {"number then text",
       {Number(2, false), Text("rombanks of program rom found...", true)},
       {" 2 rombanks of program rom found..."},
       2,
       1,
       " 2 rombanks of program rom found...\r\n"},
      {"number then text with its own blank",
       {Number(1, false), Text(" rombanks of video rom found...", true)},
       {" 1  rombanks of video rom found..."},
       2,
       1,
       " 1  rombanks of video rom found...\r\n"},
      {"text then number keeps the trailing blank",
       {Text("  * Rom uses mapper", false), Number(0, true)},
       {"  * Rom uses mapper 0"},
       2,
       1,
       "  * Rom uses mapper 0 \r\n"},
      {"empty text ending the line", {Text("", true)}, {""}, 2, 1, "\r\n"},
      {"51 characters fill the row exactly",
       {Text(kStarting, false), Text(std::string(51, 'a'), true)},
       {kStarting + std::string(51, 'a'), ""},
       2,
       1,
       kStarting + std::string(51, 'a') + "\r\n"},
      {"52 characters start on the next row",
       {Text(kStarting, false), Text(std::string(52, 'a'), true)},
       {kStarting, std::string(52, 'a'), ""},
       3,
       1,
       kStarting + "\r\n" + std::string(52, 'a') + "\r\n"},
      {"five-character number at column 77 moves",
       {Text(x76, false), Number(123, false)},
       {x76, " 123"},
       2,
       6,
       x76 + "\r\n 123 "},
      {"four-character number at column 77 stays",
       {Text(x76, false), Number(12, false)},
       {x76 + " 12"},
       1,
       81,
       x76 + " 12 "},
      {"long text at column 1 wraps without a line end first",
       {Text(std::string(100, 'l'), false)},
       {std::string(80, 'l'), std::string(20, 'l')},
       2,
       21,
       std::string(100, 'l')},
      {"empty text in the pending-wrap column fits",
       {Text(std::string(80, 'e'), false), Text("", false), Text("f", false)},
       {std::string(80, 'e'), "f"},
       2,
       2,
       std::string(80, 'e') + "\r\nf"},
      {"long text after other text ends the line first",
       {Text("ab", false), Text(std::string(90, 'm'), true)},
       {"ab", std::string(80, 'm'), std::string(10, 'm'), ""},
       4,
       1,
       "ab\r\n" + std::string(90, 'm') + "\r\n"},
  };
}

TEST(ConsoleIoFitRule, OnTheScreen) {
  for (const FitCase& c : FitCases()) {
    ConsoleFixture f(false);
    PrintItems(f.io, c.items);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(RowText(f.screen, static_cast<int>(r) + 1), c.rows[r])
          << c.name << " row " << r + 1;
    }
    EXPECT_EQ(f.screen.row(), c.row) << c.name;
    EXPECT_EQ(f.screen.column(), c.column) << c.name;
    // The console's own column must agree with the screen's, 81 included, or the next item would
    // break in the wrong place.
    EXPECT_EQ(f.io.CurrentColumn(), c.column) << c.name;
  }
}

// A line ended by the fit rule shows here as \r\n in front of the item. Wrapping at column 80 is
// the screen's doing and adds no bytes: 100 characters printed from column 1 stay one run.
TEST(ConsoleIoFitRule, InRedirectedOutput) {
  for (const FitCase& c : FitCases()) {
    ConsoleFixture f(true);
    PrintItems(f.io, c.items);
    EXPECT_EQ(f.sink.bytes(), c.bytes) << c.name;
    // Printed items never reach the screen in redirected mode.
    EXPECT_EQ(RowText(f.screen, 1), "") << c.name;
  }
}

TEST(ConsoleIoRedirected, ByteForms) {
  ConsoleFixture f(true);
  f.io.PrintNumber(-5, true);
  EXPECT_EQ(f.sink.bytes(), "-5 \r\n");
  f.sink.clear();
  f.io.PutText("a\nb\rc\x07\x1b");
  f.io.EndLine();
  EXPECT_EQ(f.sink.bytes(), "a\r\nb\rc\x07\x1b\r\n");
  f.sink.clear();
  // The newline inside the text ends the line, so the column is back at 1 although end_line is
  // false.
  f.io.PrintText("tail\n", false);
  EXPECT_EQ(f.sink.bytes(), "tail\r\n");
  EXPECT_EQ(f.io.CurrentColumn(), 1);
}

// Here the column is worked out from the bytes put out. A tab goes on to column 9, 17 and so on:
// "ab" stands at 3 and moves to 9, "abcdefgh" stands at 9 and moves to 17. Carriage return,
// newline, vertical tab and form feed start again at column 1, and the bytes 0x1C to 0x1E count
// one column each.
TEST(ConsoleIoRedirected, OutputColumnCounterFeedsTheFitRule) {
  struct Case {
    const char* put;
    int column;
  };
  const Case cases[] = {
      {"ab", 3},      {"ab\t", 9},    {"\t", 9},      {"abcdefgh\t", 17}, {"abcdefg\t", 9},
      {"abc\rde", 3}, {"abc\nde", 3}, {"abc\vde", 3}, {"abc\fde", 3},     {"\x1c\x1d\x1e", 4},
  };
  for (const Case& c : cases) {
    ConsoleFixture f(true);
    f.io.PutText(c.put);
    EXPECT_EQ(f.io.CurrentColumn(), c.column) << c.put;
    // An item that exactly fills the rest of the line fits; one more character does not.
    const std::size_t room = static_cast<std::size_t>(81 - c.column);
    f.sink.clear();
    f.io.PrintText(std::string(room, 'r'), false);
    EXPECT_EQ(f.sink.bytes(), std::string(room, 'r')) << c.put;
    ConsoleFixture g(true);
    g.io.PutText(c.put);
    g.sink.clear();
    g.io.PrintText(std::string(room + 1, 'r'), false);
    EXPECT_EQ(g.sink.bytes(), "\r\n" + std::string(room + 1, 'r')) << c.put;
  }
}

// The counter does not start over after 80. At column 201 the room, 81 - 201, is negative, and an
// empty item must still add no bytes.
TEST(ConsoleIoRedirected, LongOutputRunsOnPastColumn80) {
  ConsoleFixture f(true);
  f.io.PutText(std::string(200, 'p'));
  EXPECT_EQ(f.io.CurrentColumn(), 201);
  f.io.PrintText("", false);
  EXPECT_EQ(f.sink.bytes(), std::string(200, 'p'));
}

TEST(ConsoleIoRedirected, ClearScreenWritesNothingButClearsTheScreen) {
  ConsoleFixture f(true);
  f.screen.Write('z');
  f.io.ClearScreen();
  EXPECT_EQ(f.sink.bytes(), "");
  EXPECT_EQ(RowText(f.screen, 1), "");
  EXPECT_EQ(f.screen.column(), 1);
}

// A prepared line prints exactly what PrintText(text, true) prints, on the screen and in
// redirected output, wherever the column stands: plain lines, lines holding bytes that act on the
// screen or move the column, empty lines, lines that do not fit and lines that wrap.
TEST(ConsoleIoPreparedLine, PrintsWhatPrintTextPrints) {
  const std::string texts[] = {"LDA #", "", "a\tb", "x\ny", "bell\a", "\x1c\x1d", "\r",
                               std::string(80, 'w'), std::string(81, 'v'), std::string(200, 'u')};
  // 75 characters leave room for 5, which "LDA #" fills exactly. 130 characters wrap on the screen
  // to column 51, while the redirected counter stands at 131.
  const std::string before[] = {"", "abc", std::string(75, 'b'), std::string(80, 'c'),
                                std::string(130, 'd')};
  for (bool redirected : {false, true}) {
    for (const std::string& lead : before) {
      for (const std::string& text : texts) {
        ConsoleFixture printed(redirected), prepared(redirected);
        // Built once and printed 30 times, so printing must not use the line up, and the line must
        // not depend on the column it meets.
        const ConsoleIo::PreparedLine line(text);
        for (int row = 0; row < 30; ++row) {  // enough to scroll the screen
          printed.io.PutText(lead);
          printed.io.PrintText(text, true);
          prepared.io.PutText(lead);
          prepared.io.PrintLine(line);
        }
        const std::string where = (redirected ? "redirected, " : "screen, ") +
                                  std::to_string(lead.size()) + " before \"" + text + "\"";
        EXPECT_EQ(prepared.sink.bytes(), printed.sink.bytes()) << where;
        for (int r = 1; r <= ScreenModel::kRows; ++r) {
          EXPECT_EQ(prepared.screen.RowBytes(r), printed.screen.RowBytes(r)) << where << r;
        }
        EXPECT_EQ(prepared.screen.row(), printed.screen.row()) << where;
        EXPECT_EQ(prepared.io.CurrentColumn(), printed.io.CurrentColumn()) << where;
        EXPECT_EQ(prepared.screen.bell_count(), printed.screen.bell_count()) << where;
      }
    }
  }
}

// On the screen a carriage return moves to the next row just as a newline does, unlike in
// redirected output, where it stays a single byte. Byte 0x01 takes a cell like any character.
TEST(ConsoleIoConsole, ControlBytesInPrintedTextActOnTheScreen) {
  ConsoleFixture f(false);
  f.io.PutText("ab\ncd\rX\x01");
  EXPECT_EQ(RowText(f.screen, 1), "ab");
  EXPECT_EQ(RowText(f.screen, 2), "cd");
  EXPECT_EQ(RowText(f.screen, 3), "X\x01");
  f.io.PrintText("\a", false);
  EXPECT_EQ(f.screen.bell_count(), 1u);
}

TEST(ConsoleIoConsole, EveryOutputTicksTheDisplay) {
  ConsoleFixture f(false);
  const int before = f.display.ticks;
  f.io.PrintText("a", false);
  f.io.PrintNumber(1, true);
  f.io.PutText("b");
  f.io.EndLine();
  f.io.ClearScreen();
  EXPECT_EQ(f.display.ticks, before + 5);
}

TEST(ConsoleIoConsole, PrintingNeverFails) {
  ConsoleFixture f(false);
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  for (int i = 0; i < 50; ++i) f.io.PrintText(every_byte, i % 2 == 0);
  // 100000 characters are 1250 rows of 80, so rows 1 to 24 scroll many times over; row 25 lies
  // outside that area and must stay blank.
  f.io.PrintText(std::string(100000, 'q'), true);
  EXPECT_EQ(RowText(f.screen, 25), "");
  EXPECT_LE(f.screen.row(), 24);
}

// At the end, redirected output that is a terminal all the same (TERM=dumb) gets a line it
// left open ended, so that the shell's prompt starts on a line of its own; a file or a pipe
// keeps every byte as it was.
TEST(ConsoleIo, EndEndsAnOpenLineOnlyOnATerminal) {
  for (const bool terminal : {false, true}) {
    ScreenModel screen;
    NullDisplay display;
    ScriptedKeys keys;
    StringSink sink;
    // Built last because it is given the addresses of the others; locals are destroyed in reverse
    // order, so it also goes first.
    ConsoleIo io(ConsoleSetup{&screen, &display, &keys, &sink, false, false, terminal});
    io.PrintText("Starting CPU Emulation.......", false);
    io.PresentAtEnd();
    EXPECT_EQ(sink.bytes(), terminal ? "Starting CPU Emulation.......\r\n"
                                     : "Starting CPU Emulation.......")
        << terminal;
    sink.clear();
    // An ended line stands at column 1, so PresentAtEnd adds no second line end, terminal or not.
    io.PrintText("ended", true);
    io.PresentAtEnd();
    EXPECT_EQ(sink.bytes(), "ended\r\n") << terminal;
  }
}

}  // namespace
}  // namespace marvoc
