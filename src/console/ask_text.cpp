// ConsoleIo::AskText: the question line, the line editor, the answer rules and the
// "Redo from start" repeat.

#include "console/answer_rules.h"
#include "console/console_io.h"
#include "console/line_editor.h"
#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc {

std::string ConsoleIo::AskText(std::string_view prompt) {
  for (;;) {
    PutText(prompt);
    PutText("? ");
    const std::string line = ReadAnswerLine();
    EndAnswerLine(line);
    if (const std::optional<std::string_view> value = ParseAnswer(line)) {
      return std::string(*value);
    }
    EndLine();
    PutText("Redo from start");
    EndLine();
  }
}

std::string ConsoleIo::ReadAnswerLine() {
  LineEditor editor(*screen_);
  for (;;) {
    screen_->set_cursor_visible(true);
    Present();
    // No question is asked on an output that can no longer be written.
    if (const int failure = OutputFailure(); failure != 0) EndOnOutputFailure(failure);
    const LineEditor::Outcome outcome = editor.Handle(keys_->ReadKey());
    if (outcome == LineEditor::Outcome::kEditing) continue;
    editor.MoveCursorToEnd();
    screen_->set_cursor_visible(false);
    display_->Tick(*screen_);
    switch (outcome) {
      case LineEditor::Outcome::kBreak:
        BreakProgram();
      case LineEditor::Outcome::kEndOfInput:
        RaiseRunTimeError(error::kInputPastEndOfFile);
      default:
        return std::string(editor.text());
    }
  }
}

void ConsoleIo::EndAnswerLine(std::string_view line) {
  if (output_ != nullptr && terminal_echoes_answers_) {
    // The terminal has shown the line as it was typed and gone on to the next.
    output_column_ = 1;
    return;
  }
  // The echo is on the screen; redirected output gets the answer only now that it is complete.
  if (output_ != nullptr) WriteBytes(line);
  EndLine();
}

}  // namespace marvoc
