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

const std::string kStarting = "Starting CPU Emulation.......";

struct FitCase {
  const char* name;
  std::vector<Item> items;
  std::vector<std::string> rows;  // screen rows from row 1, trailing blanks removed
  int row, column;                // the screen cursor afterwards
  std::string bytes;              // what redirected output gets
};

std::vector<FitCase> FitCases() {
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
    EXPECT_EQ(f.io.CurrentColumn(), c.column) << c.name;
  }
}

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
  f.io.PrintText("tail\n", false);
  EXPECT_EQ(f.sink.bytes(), "tail\r\n");
  EXPECT_EQ(f.io.CurrentColumn(), 1);
}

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
  const std::string before[] = {"", "abc", std::string(75, 'b'), std::string(80, 'c'),
                                std::string(130, 'd')};
  for (bool redirected : {false, true}) {
    for (const std::string& lead : before) {
      for (const std::string& text : texts) {
        ConsoleFixture printed(redirected), prepared(redirected);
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

// The line of nothing leaves everything as it was, on the screen and in redirected output,
// wherever the column stands, and the lines around it print as if it were not there.
TEST(ConsoleIoPreparedLine, NothingPrintsNothing) {
  const ConsoleIo::PreparedLine nothing = ConsoleIo::PreparedLine::Nothing();
  const ConsoleIo::PreparedLine line("LDA #");
  for (bool redirected : {false, true}) {
    for (const std::string& lead : {std::string(), std::string("abc"), std::string(80, 'c')}) {
      ConsoleFixture with(redirected), without(redirected);
      for (int row = 0; row < 30; ++row) {
        with.io.PutText(lead);
        with.io.PrintLine(nothing);
        with.io.PrintLine(line);
        with.io.PrintLine(nothing);
        with.io.PrintLine(nothing);
        without.io.PutText(lead);
        without.io.PrintLine(line);
      }
      const std::string where =
          (redirected ? "redirected, " : "screen, ") + std::to_string(lead.size()) + " before";
      EXPECT_EQ(with.sink.bytes(), without.sink.bytes()) << where;
      for (int r = 1; r <= ScreenModel::kRows; ++r) {
        EXPECT_EQ(with.screen.RowBytes(r), without.screen.RowBytes(r)) << where << r;
      }
      EXPECT_EQ(with.io.CurrentColumn(), without.io.CurrentColumn()) << where;
      EXPECT_EQ(with.display.ticks, without.display.ticks) << where;
    }
  }
}

// A sink with a small buffer, so that runs of lines meet its end; counts the writes out.
class SmallBufferSink final : public ByteSink {
 public:
  explicit SmallBufferSink(std::size_t capacity) : buffer_(capacity) { Reset(); }
  void Flush() override {
    bytes.append(buffer_.data(), static_cast<std::size_t>(room_ - buffer_.data()));
    Reset();
    ++writes;
  }
  std::string bytes;
  int writes = 0;

 private:
  void Overflow(std::string_view more) override {
    Flush();
    bytes.append(more);
  }
  void Reset() {
    room_ = buffer_.data();
    room_end_ = buffer_.data() + buffer_.size();
  }
  std::vector<char> buffer_;
};

// Runs of lines printed from their values give what the lines printed one by one give, in
// redirected output (bytes) and on the screen (rows, cursor, display ticks): a run stops before
// a line that needs more than a copy and before the buffer's end, never writing out itself.
TEST(ConsoleIoPreparedLine, RunsOfLinesPrintWhatSingleLinesPrint) {
  std::vector<ConsoleIo::PreparedLine> lines;
  for (int v = 0; v < 256; ++v) {
    if (v % 3 == 0) {
      lines.push_back(ConsoleIo::PreparedLine::Nothing());
    } else if (v == 100) {
      lines.emplace_back("tab\there");
    } else if (v == 200) {
      lines.emplace_back(std::string(30, 'L'));
    } else {
      lines.emplace_back(
          std::string(static_cast<std::size_t>(v % 15), static_cast<char>('a' + v % 26)));
    }
  }
  std::vector<std::uint8_t> values;
  for (int i = 0; i < 3000; ++i) values.push_back(static_cast<std::uint8_t>(i * 37 + i / 7));
  for (const std::size_t capacity : {1, 16, 17, 40, 100, 4096}) {
    ScreenModel screen;
    NullDisplay display;
    SmallBufferSink runs(capacity), singles(capacity);
    ConsoleIo by_runs(ConsoleSetup{&screen, &display, nullptr, &runs, false});
    ConsoleIo by_singles(ConsoleSetup{&screen, &display, nullptr, &singles, false});
    std::size_t at = 0;
    std::size_t in_runs = 0;
    while (at < values.size()) {
      const int writes = runs.writes;
      const std::size_t run = by_runs.PrintLinesOf(std::span(values).subspan(at), lines.data());
      EXPECT_EQ(runs.writes, writes) << capacity;
      at += run;
      in_runs += run;
      if (at < values.size()) by_runs.PrintLine(lines[values[at++]]);
    }
    if (capacity >= 40) {
      EXPECT_GT(in_runs, values.size() / 2) << capacity;
    }
    for (const std::uint8_t v : values) by_singles.PrintLine(lines[v]);
    runs.Flush();
    singles.Flush();
    EXPECT_EQ(runs.bytes, singles.bytes) << capacity;
  }

  // On the screen: the same rows, cursor and display ticks.
  ConsoleFixture by_runs(false), by_singles(false);
  std::size_t at = 0;
  std::size_t in_runs = 0;
  while (at < values.size()) {
    const std::size_t run = by_runs.io.PrintLinesOf(std::span(values).subspan(at), lines.data());
    at += run;
    in_runs += run;
    if (at < values.size()) by_runs.io.PrintLine(lines[values[at++]]);
  }
  for (const std::uint8_t v : values) by_singles.io.PrintLine(lines[v]);
  by_runs.io.Present();
  by_singles.io.Present();
  EXPECT_GT(in_runs, values.size() / 2);
  for (int r = 1; r <= ScreenModel::kRows; ++r) {
    EXPECT_EQ(by_runs.screen.RowBytes(r), by_singles.screen.RowBytes(r)) << r;
  }
  EXPECT_EQ(by_runs.screen.row(), by_singles.screen.row());
  EXPECT_EQ(by_runs.screen.column(), by_singles.screen.column());
  EXPECT_EQ(by_runs.display.ticks, by_singles.display.ticks);
}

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

// Prepared lines on the screen hand their ticks over in batches; none is lost by the time the
// screen is presented, and other output hands the owed ones over before its own.
TEST(ConsoleIoConsole, PreparedLinesHandOverEveryTick) {
  ConsoleFixture f(false);
  const ConsoleIo::PreparedLine line("NOP");
  int before = f.display.ticks;
  for (int i = 0; i < 1000; ++i) f.io.PrintLine(line);
  f.io.Present();
  EXPECT_EQ(f.display.ticks, before + 1000);
  before = f.display.ticks;
  for (int i = 0; i < 10; ++i) f.io.PrintLine(line);
  f.io.PutText("x");
  EXPECT_EQ(f.display.ticks, before + 11);
}

TEST(ConsoleIoConsole, PrintingNeverFails) {
  ConsoleFixture f(false);
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  for (int i = 0; i < 50; ++i) f.io.PrintText(every_byte, i % 2 == 0);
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
    ConsoleIo io(ConsoleSetup{&screen, &display, &keys, &sink, false, false, terminal});
    io.PrintText("Starting CPU Emulation.......", false);
    io.PresentAtEnd();
    EXPECT_EQ(sink.bytes(), terminal ? "Starting CPU Emulation.......\r\n"
                                     : "Starting CPU Emulation.......")
        << terminal;
    sink.clear();
    io.PrintText("ended", true);
    io.PresentAtEnd();
    EXPECT_EQ(sink.bytes(), "ended\r\n") << terminal;
  }
}

}  // namespace
}  // namespace marvoc
