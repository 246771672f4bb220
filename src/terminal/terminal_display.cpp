#include "terminal/terminal_display.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace marvoc {
namespace {

// Default colours, home, erase the whole terminal: the first frame starts on a clean terminal,
// and what lies outside the 80x25 corner keeps the terminal's own colours.
constexpr std::string_view kClearTerminal = "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view kClearTerminalUncoloured = "\x1b[H\x1b[2J";
constexpr std::string_view kScreenColours = "\x1b[0;37;40m";  // light grey on black
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// Two changed runs closer than this are written as one: moving the cursor costs about as many
// bytes as rewriting the unchanged cells between them.
constexpr int kMergeGap = 8;

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(digits[--len]);
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalPort& port, TerminalCharset charset, bool colours)
    : port_(port), charset_(std::move(charset)), colours_(colours) {
  out_.reserve(16 * 1024);
  for (auto& row : frame_) row.fill(' ');
}

void TerminalDisplay::Present(const ScreenModel& screen) { Draw(screen); }

void TerminalDisplay::Tick(const ScreenModel& screen) {
  if (++ticks_ < kTicksPerClockCheck) return;
  ticks_ = 0;
  if (drawn_once_ && screen.change_count() == frame_change_count_) return;
  if (port_.NowNanos() - last_frame_nanos_ < kFrameIntervalNanos) return;
  Draw(screen);
}

void TerminalDisplay::Draw(const ScreenModel& screen) {
  const bool resized = port_.ResizeCount() != resize_count_seen_;
  if (drawn_once_ && !resized && screen.change_count() == frame_change_count_) return;
  Wanted wanted{};
  for (int r = 1; r <= ScreenModel::kRows; ++r) wanted.rows[r - 1] = screen.RowBytes(r);
  wanted.cursor_row = screen.row();
  wanted.cursor_column = screen.column();
  wanted.cursor_visible = screen.cursor_visible();
  // Several bells within one frame ring once: the terminal could not tell them apart anyway.
  wanted.ring_bell = screen.bell_count() != bells_seen_;
  bells_seen_ = screen.bell_count();
  frame_change_count_ = screen.change_count();
  DrawFrame(wanted);
}

void TerminalDisplay::PresentAtEnd(const ScreenModel& screen) {
  Draw(screen);
  int last_used = screen.column() > 1 ? screen.row() : screen.row() - 1;
  for (int r = ScreenModel::kRows; r > last_used; --r) {
    const std::string_view cells = screen.RowBytes(r);
    if (cells.find_first_not_of(std::string_view(" \0", 2)) != std::string_view::npos) {
      last_used = r;
      break;
    }
  }
  const int row_on_terminal = last_used + 1 - view_top_ + 1;
  out_.clear();
  at_row_ = 0;
  at_column_ = 0;
  if (row_on_terminal <= size_.rows) {
    AppendCursorMove(std::max(row_on_terminal, 1), 1);
  } else {
    AppendCursorMove(size_.rows, 1);
    out_.append("\r\n");
  }
  port_.Write(out_);
}

void TerminalDisplay::RedrawIfResized() {
  if (!drawn_once_ || port_.ResizeCount() == resize_count_seen_) return;
  Wanted wanted{};
  for (int r = 0; r < ScreenModel::kRows; ++r) {
    wanted.rows[r] = std::string_view(reinterpret_cast<const char*>(frame_[r].data()),
                                      ScreenModel::kColumns);
  }
  wanted.cursor_row = cursor_row_;
  wanted.cursor_column = cursor_column_;
  wanted.cursor_visible = cursor_wanted_;
  wanted.ring_bell = false;
  DrawFrame(wanted);
}

void TerminalDisplay::DrawFrame(const Wanted& wanted) {
  const std::uint64_t resizes = port_.ResizeCount();
  if (!drawn_once_ || resizes != resize_count_seen_) {
    resize_count_seen_ = resizes;
    size_ = port_.Size();
    if (size_.rows <= 0 || size_.columns <= 0) {
      size_ = TerminalSize{ScreenModel::kRows, ScreenModel::kColumns};
    }
    need_full_ = true;
  }
  out_.clear();
  at_row_ = 0;
  at_column_ = 0;
  colours_set_ = false;
  const int old_top = view_top_;
  const int old_left = view_left_;
  PlaceView(wanted);
  // A moved view shows other cells in every place: all are drawn, but over the old ones, as the
  // view covers the whole terminal in the direction it moved.
  const bool force = need_full_ || view_top_ != old_top || view_left_ != old_left;
  if (need_full_) out_.append(colours_ ? kClearTerminal : kClearTerminalUncoloured);

  const int rows = std::min(size_.rows, ScreenModel::kRows);
  for (int r = 1; r <= rows; ++r) {
    const int model_row = view_top_ + r - 1;
    DrawRow(r, model_row, wanted.rows[model_row - 1], force);
  }
  for (int r = 1; r <= ScreenModel::kRows; ++r) {
    // Cells a small terminal cannot show are still taken as drawn, so that the frame stays
    // a full copy of the model (a redraw after a resize comes from it).
    if (wanted.rows[r - 1].data() != reinterpret_cast<const char*>(frame_[r - 1].data())) {
      std::memcpy(frame_[r - 1].data(), wanted.rows[r - 1].data(), ScreenModel::kColumns);
    }
  }

  // The cursor: always left at the model's cursor, so that the end of the run leaves the
  // terminal's cursor there; shown only while the model shows it and it is on the terminal.
  cursor_row_ = wanted.cursor_row;
  cursor_column_ = wanted.cursor_column;
  const int row_on_terminal = wanted.cursor_row - view_top_ + 1;
  const int column_on_terminal =
      std::min(wanted.cursor_column, ScreenModel::kColumns) - view_left_ + 1;
  const bool on_terminal = row_on_terminal >= 1 && row_on_terminal <= size_.rows &&
                           column_on_terminal >= 1 && column_on_terminal <= size_.columns;
  AppendCursorMove(std::clamp(row_on_terminal, 1, size_.rows),
                   std::clamp(column_on_terminal, 1, size_.columns));
  const bool show = wanted.cursor_visible && on_terminal;
  if (force || show != cursor_shown_) out_.append(show ? kShowCursor : kHideCursor);
  cursor_shown_ = show;
  cursor_wanted_ = wanted.cursor_visible;

  if (wanted.ring_bell) out_.push_back('\a');

  port_.Write(out_);
  drawn_once_ = true;
  need_full_ = false;
  last_frame_nanos_ = port_.NowNanos();
}

void TerminalDisplay::PlaceView(const Wanted& wanted) {
  if (!wanted.cursor_visible) {
    view_top_ = 1;
    view_left_ = 1;
    return;
  }
  // Within the screen, and from where it stands only as far as the cursor needs.
  auto follow = [](int& start, int shown, int total, int cursor) {
    if (cursor < start) start = cursor;
    if (cursor > start + shown - 1) start = cursor - shown + 1;
    start = std::clamp(start, 1, total - shown + 1);
  };
  follow(view_top_, std::min(size_.rows, ScreenModel::kRows), ScreenModel::kRows,
         wanted.cursor_row);
  follow(view_left_, std::min(size_.columns, ScreenModel::kColumns), ScreenModel::kColumns,
         std::min(wanted.cursor_column, ScreenModel::kColumns));
}

// row: the terminal's row, showing the model's row model_row from the view's left column.
void TerminalDisplay::DrawRow(int row, int model_row, std::string_view model_cells, bool force) {
  const int first = view_left_ - 1;
  const std::uint8_t* old = frame_[model_row - 1].data() + first;
  const std::string_view cells = model_cells.substr(first);
  const int columns = std::min(size_.columns, ScreenModel::kColumns);
  int c = 0;
  while (c < columns) {
    if (!force && static_cast<std::uint8_t>(cells[c]) == old[c]) {
      ++c;
      continue;
    }
    // A changed run from c: extend it over gaps of unchanged cells shorter than kMergeGap.
    int last = c;
    int probe = c + 1;
    while (probe < columns) {
      if (force || static_cast<std::uint8_t>(cells[probe]) != old[probe]) {
        last = probe;
        ++probe;
      } else if (probe - last >= kMergeGap) {
        break;
      } else {
        ++probe;
      }
    }
    AppendCells(row, c + 1, last + 1, cells);
    c = last + 1;
  }
}

void TerminalDisplay::AppendCells(int row, int first, int last, std::string_view cells) {
  AppendColours();
  AppendCursorMove(row, first);
  for (int c = first; c <= last; ++c) {
    out_.append(charset_.Glyph(static_cast<std::uint8_t>(cells[c - 1])));
  }
  // After the terminal's last column the cursor waits in a pending wrap: its place is unknown.
  if (last < size_.columns) {
    at_row_ = row;
    at_column_ = last + 1;
  } else {
    at_row_ = 0;
    at_column_ = 0;
  }
}

void TerminalDisplay::AppendColours() {
  if (colours_set_ || !colours_) return;
  out_.append(kScreenColours);
  colours_set_ = true;
}

void TerminalDisplay::AppendCursorMove(int row, int column) {
  if (row == at_row_ && column == at_column_) return;
  out_.append("\x1b[");
  AppendNumber(out_, row);
  out_.push_back(';');
  AppendNumber(out_, column);
  out_.push_back('H');
  at_row_ = row;
  at_column_ = column;
}

}  // namespace marvoc
