/*
 * Edits one answer line in memory and redraws it after the keys that keep it going. Handle changes
 * text_ and position_ and then calls Render, while Enter, break and end of input return before the
 * redraw and leave the cursor for the caller to place with MoveCursorToEnd. Render may move
 * start_row_ up by scrolling, and later cursor placement counts from that row. position_ stays
 * between 0 and text_.size(), which the erase, insert and resize calls rely on.
 */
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
  Render();
}

LineEditor::Outcome LineEditor::Handle(const Key& key) {
  switch (key.code) {
    case KeyCode::kCharacter:
      Type(key.character);
      break;
    case KeyCode::kEnter:
      return Outcome::kEnter;
    case KeyCode::kBackspace:
      if (position_ > 0) text_.erase(--position_, 1);
      break;
    case KeyCode::kDelete:
      if (position_ < text_.size()) text_.erase(position_, 1);
      break;
    case KeyCode::kLeft:
      if (position_ > 0) --position_;
      break;
    case KeyCode::kRight:
      if (position_ < text_.size()) {
        ++position_;
      } else {
        Type(' ');
      }
      break;
    case KeyCode::kHome:
      position_ = 0;
      break;
    case KeyCode::kEnd:
      position_ = text_.size();
      break;
    case KeyCode::kCtrlLeft:
      WordLeft();
      break;
    case KeyCode::kCtrlRight:
      WordRight();
      break;
    case KeyCode::kCtrlEnd:
      text_.resize(position_);
      break;
    case KeyCode::kEscape:
      text_.clear();
      position_ = 0;
      break;
    // Fills to the next multiple of 8 in the text, not on the screen: five blanks from position 3,
    // eight from position 8. In overwrite mode they replace characters.
    case KeyCode::kTab:
      // Blanks are typed one by one, so insert mode and the length limit apply to each.
      do {
        // Without this stop a full line could loop forever, since position_ no longer moves.
        if (!Type(' ')) break;
      } while (position_ % 8 != 0);
      break;
    case KeyCode::kInsert:
      insert_mode_ = !insert_mode_;
      break;
    case KeyCode::kBreak:
      return Outcome::kBreak;
    case KeyCode::kFunction:
      break;
    case KeyCode::kOtherSpecial:
    case KeyCode::kRefused:
      screen_.Bell();
      break;
    case KeyCode::kEndOfInput:
      return Outcome::kEndOfInput;
  }
  Render();
  return Outcome::kEditing;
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
  // From row 24, column 3, 78 characters with the cursor after them give last = 2 + 78 = 80, so
  // one scroll moves start_row_ to 23.
  while (start_row_ + static_cast<int>(last / kWidth) > ScreenModel::kTextRows) {
    // The line runs past row 24: scroll the text area, the line's start moves up with it.
    screen_.MoveCursor(ScreenModel::kTextRows, 1);
    screen_.LineEnd();
    --start_row_;
  }
  const std::size_t cells = std::max(text_.size(), drawn_length_);
  for (std::size_t i = 0; i < cells; ++i) {
    if (i == 0 || (first + i) % kWidth == 0) PlaceCursorAt(first + i);
    screen_.WriteGlyph(i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : ' ');
  }
  drawn_length_ = text_.size();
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
