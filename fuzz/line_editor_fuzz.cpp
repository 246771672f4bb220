// The line editor and the question around it, on any sequence of keys.
//
// The first byte picks the part: even drives a LineEditor started at a chosen place on a screen
// with text before it and checks the screen after every key; odd asks questions through
// ConsoleIo until the keys run out. Keys are read from the input: bytes 0-18 name a key code
// (code 0, a character, takes the next byte as the character), every other byte types itself.
// Properties: the line holds at most 255 characters and the edit position stays inside it;
// the screen shows exactly the line from its start, blanks after it, and the text before it
// untouched; the cursor sits at the edit position; moving keys never change the text; a word
// move stops at a word start or end; a refused character rings the bell; every answer holds at
// most 255 characters; the break key ends the run with the break, the end of input with
// "Input past end of file".

#include <algorithm>
#include <optional>
#include <string>

#include "console/console_io.h"
#include "console/line_editor.h"
#include "fuzz_support.h"
#include "ports/display.h"
#include "ports/screen_model.h"
#include "ports/string_sink.h"
#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc::fuzz {
namespace {

constexpr int kKeyCodes = static_cast<int>(KeyCode::kEndOfInput) + 1;
constexpr std::uint8_t kFill = 'P';

Key NextKey(InputReader& input) {
  const std::uint8_t byte = input.Byte();
  if (byte >= kKeyCodes) return CharacterKey(byte);
  const auto code = static_cast<KeyCode>(byte);
  if (code == KeyCode::kCharacter) return CharacterKey(input.Byte());
  return SpecialKey(code);
}

bool IsWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool KeepsText(KeyCode code) {
  switch (code) {
    case KeyCode::kLeft:
    case KeyCode::kHome:
    case KeyCode::kEnd:
    case KeyCode::kCtrlLeft:
    case KeyCode::kCtrlRight:
    case KeyCode::kInsert:
    case KeyCode::kFunction:
    case KeyCode::kOtherSpecial:
    case KeyCode::kRefused:
    case KeyCode::kEnter:
    case KeyCode::kBreak:
    case KeyCode::kEndOfInput:
      return true;
    default:
      return false;
  }
}

// The editor on a screen whose cells before the line's start hold kFill and whose cells from
// the start on are blank.
class EditorCheck {
 public:
  EditorCheck(int start_row, int start_column) : first_(start_column - 1) {
    for (int row = 1; row <= start_row; ++row) {
      for (int column = 1; column <= ScreenModel::kColumns; ++column) {
        if (row == start_row && column >= start_column) break;
        screen_.MoveCursor(row, column);
        screen_.WriteGlyph(kFill);
      }
    }
    screen_.MoveCursor(start_row, start_column);
    editor_.emplace(screen_);
    CheckScreen(/*whole=*/true);
  }

  LineEditor::Outcome Handle(const Key& key) {
    const std::string before(editor_->text());
    const std::size_t position_before = editor_->edit_position();
    const bool insert_before = editor_->insert_mode();
    const std::uint64_t bells_before = screen_.bell_count();

    const LineEditor::Outcome outcome = editor_->Handle(key);
    const std::string_view text = editor_->text();
    const std::size_t position = editor_->edit_position();

    FUZZ_CHECK(text.size() <= LineEditor::kMaxLength, "the line grew to %zu", text.size());
    FUZZ_CHECK(position <= text.size(), "position %zu past the line's %zu", position, text.size());
    if (KeepsText(key.code)) FUZZ_CHECK(text == before, "key %d changed the text", int(key.code));
    if (key.code == KeyCode::kCharacter) {
      const bool lengthens = insert_before || position_before == before.size();
      if (lengthens && before.size() == LineEditor::kMaxLength) {
        FUZZ_CHECK(text == before && screen_.bell_count() == bells_before + 1,
                   "a character past the limit was not refused with the bell");
      } else {
        FUZZ_CHECK(position == position_before + 1 &&
                       text[position_before] == static_cast<char>(key.character),
                   "the typed character is not at the old position");
      }
    }
    if (key.code == KeyCode::kCtrlLeft || key.code == KeyCode::kCtrlRight) {
      // Both word moves land on the start of a word (or an end of the line).
      const bool at_word_start =
          position == 0 || position == text.size() ||
          (IsWordCharacter(text[position]) && !IsWordCharacter(text[position - 1]));
      FUZZ_CHECK(at_word_start, "a word move stopped at %zu, not at a word start", position);
    }
    const bool expected_outcome =
        key.code == KeyCode::kEnter        ? outcome == LineEditor::Outcome::kEnter
        : key.code == KeyCode::kBreak      ? outcome == LineEditor::Outcome::kBreak
        : key.code == KeyCode::kEndOfInput ? outcome == LineEditor::Outcome::kEndOfInput
                                           : outcome == LineEditor::Outcome::kEditing;
    FUZZ_CHECK(expected_outcome, "key %d gave outcome %d", int(key.code), int(outcome));
    if (outcome == LineEditor::Outcome::kEditing) CheckScreen(/*whole=*/false);
    return outcome;
  }

  void CheckEnd() {
    CheckScreen(/*whole=*/true);
    editor_->MoveCursorToEnd();
    const std::size_t end = first_ + editor_->text().size();
    // Where printing the text would have left the cursor: column 81 after a full last row.
    const bool pending_wrap = end > 0 && end % ScreenModel::kColumns == 0;
    const int expected_column = pending_wrap ? ScreenModel::kColumns + 1
                                             : static_cast<int>(end % ScreenModel::kColumns) + 1;
    FUZZ_CHECK(screen_.column() == expected_column, "the cursor ends in column %d, not %d",
               screen_.column(), expected_column);
  }

 private:
  // After each key only the rows the line can reach are checked; `whole` checks every row.
  void CheckScreen(bool whole) {
    const std::string_view text = editor_->text();
    const std::size_t cursor_offset = first_ + editor_->edit_position();
    FUZZ_CHECK(screen_.row() >= 1 && screen_.row() <= ScreenModel::kTextRows &&
                   screen_.column() == static_cast<int>(cursor_offset % ScreenModel::kColumns) + 1,
               "the cursor at %d,%d is not at the edit position", screen_.row(), screen_.column());
    // The row the line starts on, from the cursor (it may have scrolled off the top).
    const int start_row = screen_.row() - static_cast<int>(cursor_offset / ScreenModel::kColumns);
    const int start_column = static_cast<int>(first_ % ScreenModel::kColumns) + 1;
    const int line_row = start_row + static_cast<int>(first_ / ScreenModel::kColumns);
    const int line_rows =
        static_cast<int>((first_ + LineEditor::kMaxLength) / ScreenModel::kColumns + 1);
    const int first_row = whole ? 1 : std::max(1, line_row);
    const int last_row =
        whole ? ScreenModel::kRows : std::min(ScreenModel::kRows, line_row + line_rows);
    for (int row = first_row; row <= last_row; ++row) {
      const std::string_view cells = screen_.RowBytes(row);
      for (int column = 1; column <= ScreenModel::kColumns; ++column) {
        const auto cell = static_cast<std::uint8_t>(cells[column - 1]);
        const long offset =
            (row - line_row) * static_cast<long>(ScreenModel::kColumns) + (column - start_column);
        std::uint8_t expected = ' ';
        if (row < ScreenModel::kRows && offset < 0) {
          expected = kFill;  // before the line: never drawn over
        } else if (row < ScreenModel::kRows && static_cast<std::size_t>(offset) < text.size()) {
          expected = static_cast<std::uint8_t>(text[offset]);
        }
        FUZZ_CHECK(cell == expected, "cell %d,%d shows 0x%02X, not 0x%02X (line '%s', start %d,%d)",
                   row, column, cell, expected, Printable(text).c_str(), line_row, start_column);
      }
    }
  }

  ScreenModel screen_;
  std::size_t first_;
  std::optional<LineEditor> editor_;
};

class InputKeys final : public KeySource {
 public:
  explicit InputKeys(InputReader& input) : input_(input) {}
  Key ReadKey() override {
    if (input_.empty()) return SpecialKey(KeyCode::kEndOfInput);
    const Key key = NextKey(input_);
    if (key.code == KeyCode::kBreak) break_typed_ = true;
    if (key.code == KeyCode::kEndOfInput) ended_ = true;
    return key;
  }
  void DiscardTypeAhead() override {}
  bool break_typed() const { return break_typed_; }
  bool ended() const { return ended_ || input_.empty(); }

 private:
  InputReader& input_;
  bool break_typed_ = false;
  bool ended_ = false;
};

void AskQuestions(InputReader& input) {
  const bool redirected = input.Bool();
  ScreenModel screen;
  NullDisplay display;
  StringSink sink;
  InputKeys keys(input);
  ConsoleIo console(ConsoleSetup{&screen, &display, &keys, redirected ? &sink : nullptr, true});
  try {
    for (;;) {
      const std::string answer = console.AskText("Question");
      FUZZ_CHECK(answer.size() <= LineEditor::kMaxLength, "an answer of %zu characters",
                 answer.size());
      FUZZ_CHECK(!keys.break_typed(), "an answer came after the break key");
    }
  } catch (const ProgramEnd& end) {
    FUZZ_CHECK(end.kind == EndKind::kBreak && keys.break_typed(),
               "the questions ended (kind %d) without the break key", int(end.kind));
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(error.number() == error::kInputPastEndOfFile && keys.ended(),
               "the questions ended with error %d", error.number());
  }
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc::fuzz;
  using marvoc::LineEditor;
  InputReader input(data, size);
  if (input.Bool()) {
    AskQuestions(input);
    return 0;
  }
  const int start_row = input.Range(1, marvoc::ScreenModel::kTextRows);
  const int start_column = input.Range(1, marvoc::ScreenModel::kColumns + 1);
  EditorCheck editor(start_row, start_column);
  while (!input.empty()) {
    if (editor.Handle(NextKey(input)) != LineEditor::Outcome::kEditing) break;
  }
  editor.CheckEnd();
  return 0;
}
