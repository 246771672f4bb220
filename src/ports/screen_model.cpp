#include "ports/screen_model.h"

#include <cstring>

namespace marvoc {
namespace {

constexpr std::uint8_t kBlank = ' ';

}  // namespace

ScreenModel::ScreenModel() { Clear(); }

void ScreenModel::Clear() {
  for (auto& row : cells_) row.fill(kBlank);
  blank_from_.fill(0);
  first_row_ = 0;
  row_ = 1;
  column_ = 1;
  ++change_count_;
}

void ScreenModel::DrawAtCursor(std::uint8_t byte) {
  if (column_ > kColumns) LineEnd();
  RowData(row_)[column_ - 1] = byte;
  WrittenUpTo(column_);
  ++column_;
  ++change_count_;
}

void ScreenModel::WriteGlyph(std::uint8_t byte) { DrawAtCursor(byte); }

void ScreenModel::WriteGlyphLine(std::string_view bytes) {
  if (column_ == 1 && bytes.size() <= static_cast<std::size_t>(kColumns)) {
    // The whole line in the cursor's row: no wrap to look out for.
    if (!bytes.empty()) {
      std::memcpy(RowData(row_), bytes.data(), bytes.size());
      WrittenUpTo(static_cast<int>(bytes.size()));
    }
  } else {
    WriteGlyphs(bytes);
  }
  LineEnd();
}

void ScreenModel::WriteGlyphs(std::string_view bytes) {
  while (!bytes.empty()) {
    if (column_ > kColumns) LineEnd();
    const std::size_t room = static_cast<std::size_t>(kColumns + 1 - column_);
    const std::size_t count = bytes.size() < room ? bytes.size() : room;
    std::memcpy(RowData(row_) + column_ - 1, bytes.data(), count);
    column_ += static_cast<int>(count);
    WrittenUpTo(column_ - 1);
    ++change_count_;
    bytes.remove_prefix(count);
  }
}

void ScreenModel::Write(std::uint8_t byte) {
  switch (byte) {
    case 7:
      Bell();
      return;
    case 9:
      // Blanks up to the next tab stop 9, 17, 25, ...; column 81 counts as a stop.
      do {
        DrawAtCursor(kBlank);
      } while ((column_ - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      LineEnd();
      return;
    case 11:
      MoveCursor(1, 1);
      return;
    case 12:
      Clear();
      return;
    case 28:
      if (column_ < kColumns) {
        ++column_;
      } else if (row_ < kTextRows) {
        ++row_;
        column_ = 1;
      } else {
        column_ = kColumns;
      }
      ++change_count_;
      return;
    case 29:
      if (column_ > 1) {
        --column_;
      } else if (row_ > 1) {
        --row_;
        column_ = kColumns;
      }
      ++change_count_;
      return;
    case 30:
      if (row_ > 1) --row_;
      ++change_count_;
      return;
    case 31:
      if (row_ < kTextRows) ++row_;
      ++change_count_;
      return;
    default:
      DrawAtCursor(byte);
      return;
  }
}

void ScreenModel::MoveCursor(int row, int column) {
  row_ = row < 1 ? 1 : (row > kTextRows ? kTextRows : row);
  column_ = column < 1 ? 1 : (column > kColumns + 1 ? kColumns + 1 : column);
  ++change_count_;
}

void ScreenModel::set_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  ++change_count_;
}

std::uint8_t ScreenModel::At(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return kBlank;
  return RowBytes(row)[column - 1];
}

std::string_view ScreenModel::RowBytes(int row) const {
  if (row < 1 || row > kRows) row = kRows;
  return std::string_view(reinterpret_cast<const char*>(cells_[SlotOf(row)].data()), kColumns);
}

}  // namespace marvoc
