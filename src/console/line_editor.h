#pragma once
// The line editor of a question: one answer line of at most 255 characters, typed key by key
// and echoed on the screen from where the cursor stood when the question began. The echo wraps
// like printed text and scrolls rows 1-24 when it runs past row 24; every character is drawn as
// its glyph, control bytes included. Insert mode is off at the start of every line.
//
// The editor only edits and draws; the caller reads the keys, shows the cursor while it waits,
// and acts on the outcomes that end the line (Enter, the break key, the end of input).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ports/key.h"
#include "ports/screen_model.h"

namespace marvoc {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;

  enum class Outcome {
    kEditing,     // the line goes on
    kEnter,       // the line is complete: text() is the answer
    kBreak,       // Ctrl-C or Ctrl-Break
    kEndOfInput,  // a redirected standard input has ended
  };

  // Starts an empty line at the screen's cursor.
  explicit LineEditor(ScreenModel& screen);

  // Applies one key to the line and redraws it. A key that would make the line longer than
  // kMaxLength, an unsupported special key and a refused character sound the bell instead.
  Outcome Handle(const Key& key);

  std::string_view text() const { return text_; }
  // 0 is before the first character, text().size() after the last.
  std::size_t edit_position() const { return position_; }
  bool insert_mode() const { return insert_mode_; }

  // Puts the cursor right after the typed text, where printing that text would have left it
  // (column 81 when it ends in column 80), so that a line end there adds no empty row.
  void MoveCursorToEnd();

 private:
  // A key that moves the cursor (Right past the end types a blank): true when it was one.
  bool MoveCursor(KeyCode code);
  // A key that changes the line or the mode: true when the line is to be drawn again (a
  // character refused leaves it as it was).
  bool Edit(const Key& key);
  bool Type(std::uint8_t character);
  void WordLeft();
  void WordRight();
  void Render();
  void PlaceCursorAt(std::size_t offset);

  ScreenModel& screen_;
  std::string text_;
  std::size_t position_ = 0;
  bool insert_mode_ = false;
  // Where character 0 goes: a start column of 81 puts it at column 1 of the next row.
  int start_row_;
  int start_column_;
  // The line as the last redraw left it on the screen.
  std::string drawn_;
};

}  // namespace marvoc
