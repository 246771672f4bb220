#pragma once
// The 80x25 text screen in memory: code page 437 bytes, a cursor, a bell counter. Everything the
// console shows is first drawn here; a Display (display.h) turns it into terminal output.
//
// Rules: rows 1-24 are the text area, row 25 is left as the last clearing left it (blank);
// a line end on row 24 scrolls rows 1-24 up by one. Column 81 is the pending-wrap state: the
// last character went into column 80 and the cursor waits for the next character (or a line
// end) before it moves to the next row. Rows and columns count from 1.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace marvoc {

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kTextRows = 24;

  ScreenModel();

  // Blanks rows 1-25; cursor to row 1, column 1.
  void Clear();

  // Writes one byte as printed text: the control bytes 7, 9, 10, 11, 12, 13 and 28-31 act on
  // the screen, every other byte is drawn as its glyph.
  void Write(std::uint8_t byte);

  // Draws the byte as its glyph whatever its value (the line editor's echo).
  void WriteGlyph(std::uint8_t byte);
  // WriteGlyph for each byte in turn, a row's worth at a time.
  void WriteGlyphs(std::string_view bytes);
  // WriteGlyphs, then LineEnd.
  void WriteGlyphLine(std::string_view bytes);
  // WriteGlyphLine of the first `size` (at most 16) of the 16 bytes at `padded`, whose other
  // bytes are blanks. At column 1 of a row that is blank from column size + 1 on (as every row
  // a scroll brings in is), the 16 bytes go in with one copy of fixed size.
  void WriteGlyphLine(const char (&padded)[16], std::size_t size) {
    if (column_ == 1) {
      const int slot = SlotOf(row_);
      if (blank_from_[slot] <= size) {
        std::memcpy(cells_[slot].data(), padded, sizeof padded);
        blank_from_[slot] = static_cast<std::uint8_t>(size);
        LineEnd();
        return;
      }
    }
    WriteGlyphLine(std::string_view(padded, size));
  }

  // At column 1 of row 24 when that row is blank (as every line end there leaves it), with
  // `lines` 1: WriteGlyphLine(padded, size), and true. With `lines` 0 and blanks in `padded`:
  // nothing changes, and true. The same stores are made either way (the second time into the
  // spare slot), so a walk that prints a line for some bytes only does not branch on which.
  // Elsewhere: false, and nothing changes.
  bool WriteBottomLine(const char (&padded)[16], std::size_t size, unsigned lines) {
    const int bottom = SlotOf(kTextRows);
    if (row_ != kTextRows || column_ != 1 || blank_from_[bottom] != 0) return false;
    std::memcpy(cells_[bottom].data(), padded, sizeof padded);
    blank_from_[bottom] = static_cast<std::uint8_t>(size);
    // The scroll: the slot of row 1 is blanked and becomes row 24.
    const int top = first_row_;
    const int blanked = kSpareSlot + (top - kSpareSlot) * static_cast<int>(lines);
    BlankRow(cells_[blanked].data(), blank_from_[blanked]);
    const int next = top + static_cast<int>(lines);
    first_row_ = next - kTextRows * static_cast<int>(next == kTextRows);
    change_count_ += lines;
    return true;
  }

  // Where WriteBottomLine writes: column 1 of row 24, that row blank.
  bool AtBlankBottom() const {
    return row_ == kTextRows && column_ == 1 && blank_from_[SlotOf(kTextRows)] == 0;
  }

  // One line for WriteBottomLines: the first `size` of the 16 bytes at `padded`, whose other
  // bytes are blanks, as `lines` (0 or 1) lines.
  struct BottomLine {
    const char* padded;
    std::size_t size;
    unsigned lines;
  };

  // At the blank bottom row (AtBlankBottom()): what WriteBottomLine of line_at(0), ...,
  // line_at(count - 1) in turn leaves, where `total` is the sum of their `lines`. Only the last
  // 23 lines can show (in rows 1-23, row 24 blank after them): the cells of those before are
  // never written, they only scroll. Nothing outside this call sees the screen in between.
  template <class LineAt>
  void WriteBottomLines(std::size_t count, std::uint64_t total, LineAt line_at) {
    constexpr unsigned kShown = kTextRows - 1;
    std::size_t first = 0;
    if (total > kShown) {
      unsigned shown = 0;
      first = count;
      while (shown < kShown) shown += line_at(--first).lines;
      // The ring as the lines before `first` leave it; the rows they would have filled still
      // hold older cells, but each of those rows is blanked by one of the next 23 scrolls, and
      // the bottom row (where the next line goes) is blanked here.
      const std::uint64_t hidden = total - shown;
      first_row_ = static_cast<int>((static_cast<std::uint64_t>(first_row_) + hidden) % kTextRows);
      const int bottom = SlotOf(kTextRows);
      BlankRow(cells_[bottom].data(), blank_from_[bottom]);
    }
    int top = first_row_;
    for (std::size_t i = first; i < count; ++i) {
      const BottomLine line = line_at(i);
      // The bottom row is the one before row 1 in the ring.
      const int bottom = top == 0 ? kTextRows - 1 : top - 1;
      std::memcpy(cells_[bottom].data(), line.padded, 16);
      blank_from_[bottom] = static_cast<std::uint8_t>(line.size);
      const int blanked = kSpareSlot + (top - kSpareSlot) * static_cast<int>(line.lines);
      BlankRow(cells_[blanked].data(), blank_from_[blanked]);
      const int next = top + static_cast<int>(line.lines);
      top = next - kTextRows * static_cast<int>(next == kTextRows);
    }
    first_row_ = top;
    change_count_ += total;
  }

  // The line-end action: column 1 of the next row, scrolling rows 1-24 on row 24.
  void LineEnd() {
    column_ = 1;
    ++change_count_;
    if (row_ < kTextRows) {
      ++row_;
    } else {
      ScrollTextArea();
    }
  }

  int row() const { return row_; }
  int column() const { return column_; }
  // Places the cursor; row is kept within 1-24 and column within 1-81.
  void MoveCursor(int row, int column);

  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_visible(bool visible);

  std::uint8_t At(int row, int column) const;
  // The 80 bytes of a row, 1-25.
  std::string_view RowBytes(int row) const;

  // How many times the bell sounded; a display rings once for each new one.
  std::uint64_t bell_count() const { return bell_count_; }
  void Bell() { ++bell_count_; ++change_count_; }

  // Goes up whenever a cell, the cursor or its visibility changes: a display that saw the same
  // count last time has nothing to draw.
  std::uint64_t change_count() const { return change_count_; }

 private:
  // The slot of a row 1-25 in cells_ (a compare rather than a division: it is on every line).
  int SlotOf(int row) const {
    if (row == kRows) return kRows - 1;
    const int slot = first_row_ + row - 1;
    return slot < kTextRows ? slot : slot - kTextRows;
  }
  std::uint8_t* RowData(int row) { return cells_[SlotOf(row)].data(); }
  // Notes that the cursor's row holds a written cell before column `end` + 1.
  void WrittenUpTo(int end) {
    std::uint8_t& from = blank_from_[SlotOf(row_)];
    if (from < end) from = static_cast<std::uint8_t>(end);
  }
  // Blanks a row whose cells are blank from `blank_from` on; the cells of a row that only
  // short lines wrote take one fixed 16-byte store.
  static void BlankRow(std::uint8_t* row, std::uint8_t& blank_from) {
    constexpr std::size_t kShort = 16;
    if (blank_from <= kShort) {
      std::memset(row, ' ', kShort);
    } else {
      std::memset(row, ' ', kColumns);
    }
    blank_from = 0;
  }
  void ScrollTextArea() {
    // The slot of row 1 becomes the new, blank row 24; no other cell moves.
    BlankRow(cells_[first_row_].data(), blank_from_[first_row_]);
    first_row_ = first_row_ + 1 < kTextRows ? first_row_ + 1 : 0;
  }
  void DrawAtCursor(std::uint8_t byte);

  // Rows 1-24 live in a ring so that a scroll moves no cell: first_row_ is the slot of row 1.
  // One slot more than rows: where WriteBottomLine's stores go when it prints no line.
  static constexpr int kSpareSlot = kRows;
  std::array<std::array<std::uint8_t, kColumns>, kRows + 1> cells_{};
  // For each slot, the 0-based column from which every cell is known blank. Every write into a
  // row raises it to the end of what it wrote; a clearing or a scroll sets it to 0. It may lie
  // to the right of the row's true last non-blank cell, never to the left.
  std::array<std::uint8_t, kRows + 1> blank_from_{};
  int first_row_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool cursor_visible_ = false;
  std::uint64_t bell_count_ = 0;
  std::uint64_t change_count_ = 0;
};

}  // namespace marvoc
