#pragma once
// Shows the screen model on a VT/xterm terminal: the 80x25 screen in the terminal's top-left
// cells, light grey on black, each byte as its code page 437 glyph in the terminal's character
// set (terminal_charset.h).
//
// It keeps the last frame it sent and writes only the cells that changed since, one buffered
// write per frame. The first frame (and the first after a size change) clears the terminal and
// draws every cell. A terminal smaller than 80x25 shows the part of the screen that fits: while
// the model's cursor is shown (an answer is being typed) the part moves, as little as it must,
// to keep the cursor in view; otherwise it is the top-left part. The terminal's cursor is left
// at the model's cursor after every frame (column 81 is shown on column 80) and is visible only
// while the model's cursor is; each frame rings the bell once if the model's bell sounded since
// the last one. Nothing switches to an alternate screen: what was drawn stays. Without colours
// (NO_COLOR) no colour sequence is sent at all: the cells keep the terminal's own colours.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ports/display.h"
#include "ports/screen_model.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_port.h"

namespace marvoc {

class TerminalDisplay final : public Display {
 public:
  // Tick() looks at the clock only once in this many calls (a dump prints a line in a few
  // nanoseconds; reading the clock costs about ten lines)...
  static constexpr int kTicksPerClockCheck = 256;
  // ...and draws when at least this long has passed since the last frame.
  static constexpr std::int64_t kFrameIntervalNanos = 1'000'000'000 / 30;

  explicit TerminalDisplay(TerminalPort& port, TerminalCharset charset = TerminalCharset::Utf8(),
                           bool colours = true);

  // The last frame, then the cursor to column 1 of the row below the lowest row that holds
  // anything but blanks or that the cursor has written on; below the terminal's last row, the
  // terminal scrolls by one so that the cursor is on a line of its own.
  void PresentAtEnd(const ScreenModel& screen) override;
  void Present(const ScreenModel& screen) override;
  void Tick(const ScreenModel& screen) override;

  // Draws the last frame again in full if the terminal changed size since it was drawn (the
  // keyboard calls this when a size change arrives while the program waits for a key).
  void RedrawIfResized();

 private:
  using Cells = std::array<std::array<std::uint8_t, ScreenModel::kColumns>, ScreenModel::kRows>;

  struct Wanted {
    std::array<std::string_view, ScreenModel::kRows> rows;
    int cursor_row;
    int cursor_column;
    bool cursor_visible;
    bool ring_bell;
  };

  void Draw(const ScreenModel& screen);
  void DrawFrame(const Wanted& wanted);
  void PlaceView(const Wanted& wanted);
  void DrawRow(int row, int model_row, std::string_view cells, bool force);
  void AppendCursorMove(int row, int column);
  void AppendCells(int row, int first, int last, std::string_view cells);
  void AppendColours();

  TerminalPort& port_;
  const TerminalCharset charset_;
  const bool colours_;
  std::string out_;  // the frame being built

  // The last frame: the model's cells (all 25x80, also those a small terminal cannot show), its
  // cursor and whether the model showed it; whether the terminal's cursor is shown.
  Cells frame_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_wanted_ = false;
  bool cursor_shown_ = false;
  bool drawn_once_ = false;
  std::uint64_t frame_change_count_ = 0;
  std::uint64_t bells_seen_ = 0;

  TerminalSize size_{};
  // The model's row and column on the terminal's top-left cell.
  int view_top_ = 1;
  int view_left_ = 1;
  std::uint64_t resize_count_seen_ = 0;
  bool need_full_ = true;

  // Within one frame: the terminal cursor's position if known (0 = unknown), whether the colours
  // were set.
  int at_row_ = 0;
  int at_column_ = 0;
  bool colours_set_ = false;

  int ticks_ = 0;
  std::int64_t last_frame_nanos_ = 0;
};

}  // namespace marvoc
