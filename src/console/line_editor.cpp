#include "console/line_editor.h"

#include <algorithm>

namespace marvoc {
namespace {

constexpr std::size_t kWidth = ScreenModel::kColumns;

bool IsWordCharacter(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

LineEditor::LineEditor(ScreenModel& screen)
    : screen_(screen), start_row_(screen.row()), start_column_(screen.column()) {
  text_.reserve(kMaxLength);
  drawn_.reserve(kMaxLength);
  Render();
}

LineEditor::Outcome LineEditor::Handle(const Key& key) {
  switch (key.code) {
    case KeyCode::kEnter:
      return Outcome::kEnter;
    case KeyCode::kBreak:
      return Outcome::kBreak;
    case KeyCode::kEndOfInput:
      return Outcome::kEndOfInput;
    case KeyCode::kFunction:
      return Outcome::kEditing;
    case KeyCode::kOtherSpecial:
    case KeyCode::kRefused:
      screen_.Bell();
      return Outcome::kEditing;
    default:
      break;
  }
  if (MoveCursor(key.code) || Edit(key)) Render();
  return Outcome::kEditing;
}

bool LineEditor::MoveCursor(KeyCode code) {
  switch (code) {
    case KeyCode::kLeft:
      if (position_ > 0) --position_;
      return true;
    case KeyCode::kRight:
      // Past the end of the line, Right types a blank.
      if (position_ < text_.size()) {
        ++position_;
      } else {
        Type(' ');
      }
      return true;
    case KeyCode::kHome:
      position_ = 0;
      return true;
    case KeyCode::kEnd:
      position_ = text_.size();
      return true;
    case KeyCode::kCtrlLeft:
      WordLeft();
      return true;
    case KeyCode::kCtrlRight:
      WordRight();
      return true;
    default:
      return false;
  }
}

bool LineEditor::Edit(const Key& key) {
  switch (key.code) {
    case KeyCode::kCharacter:
      return Type(key.character);  // refused: the line stays as it was
    case KeyCode::kBackspace:
      if (position_ > 0) text_.erase(--position_, 1);
      return true;
    case KeyCode::kDelete:
      if (position_ < text_.size()) text_.erase(position_, 1);
      return true;
    case KeyCode::kCtrlEnd:
      text_.resize(position_);
      return true;
    case KeyCode::kEscape:
      text_.clear();
      position_ = 0;
      return true;
    case KeyCode::kTab:
      // Blanks are typed one by one, so insert mode and the length limit apply to each.
      do {
        if (!Type(' ')) break;
      } while (position_ % 8 != 0);
      return true;
    case KeyCode::kInsert:
      insert_mode_ = !insert_mode_;
      return true;
    default:
      return false;
  }
}

// Only a character that lengthens the line meets the limit, so a full line can still be
// overwritten.
bool LineEditor::Type(std::uint8_t character) {
  if (insert_mode_ || position_ == text_.size()) {
    if (text_.size() >= kMaxLength) {
      screen_.Bell();
      return false;
    }
    text_.insert(position_, 1, static_cast<char>(character));
  } else {
    text_[position_] = static_cast<char>(character);
  }
  ++position_;
  return true;
}

// In "ab, cd" with the cursor on c (4), the first loop goes back to 2 and the second to 0;
// WordRight goes from 0 over 2 to 4.
void LineEditor::WordLeft() {
  auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(text_[i]); };
  while (position_ > 0 && !IsWordCharacter(at(position_ - 1))) --position_;
  while (position_ > 0 && IsWordCharacter(at(position_ - 1))) --position_;
}

void LineEditor::WordRight() {
  auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(text_[i]); };
  while (position_ < text_.size() && IsWordCharacter(at(position_))) ++position_;
  while (position_ < text_.size() && !IsWordCharacter(at(position_))) ++position_;
}

void LineEditor::PlaceCursorAt(std::size_t offset) {
  screen_.MoveCursor(start_row_ + static_cast<int>(offset / kWidth),
                     static_cast<int>(offset % kWidth) + 1);
}

void LineEditor::Render() {
  const std::size_t first = static_cast<std::size_t>(start_column_ - 1);
  // The farthest cell in use: the last character, or the cursor's cell after it.
  const std::size_t last = first + std::max(position_, text_.empty() ? 0 : text_.size() - 1);
  while (start_row_ + static_cast<int>(last / kWidth) > ScreenModel::kTextRows) {
    // The line runs past row 24: scroll the text area, the line's start moves up with it.
    screen_.MoveCursor(ScreenModel::kTextRows, 1);
    screen_.LineEnd();
    --start_row_;
  }
  // Only the cells from the first difference on are drawn again: typing at the end of a
  // long line costs one cell, not the whole line.
  std::size_t same = 0;
  while (same < text_.size() && same < drawn_.size() && text_[same] == drawn_[same]) ++same;
  const std::size_t cells = std::max(text_.size(), drawn_.size());
  for (std::size_t i = same; i < cells; ++i) {
    if (i == same || (first + i) % kWidth == 0) PlaceCursorAt(first + i);
    screen_.WriteGlyph(i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : ' ');
  }
  drawn_ = text_;
  PlaceCursorAt(first + position_);
}

void LineEditor::MoveCursorToEnd() {
  const std::size_t end = static_cast<std::size_t>(start_column_ - 1) + text_.size();
  // With end = 80 the cursor goes to column 81 of start_row_ itself; end = 0 is kept out, as it
  // would give the row above.
  if (end > 0 && end % kWidth == 0) {
    screen_.MoveCursor(start_row_ + static_cast<int>(end / kWidth) - 1, ScreenModel::kColumns + 1);
  } else {
    PlaceCursorAt(end);
  }
}

}  // namespace marvoc
