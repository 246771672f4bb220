#pragma once
// The console layer: screen clearing, text and number items, line ends and questions. Every
// message of the program goes through it, so the look of every report follows from its rules:
// the fit rule for items, the number item form (sign position, digits, one trailing blank),
// and the question line "? " with its answer rules and "Redo from start".
//
// Output goes onto the screen model when standard output is the console, and to standard output
// as bytes (CR LF line ends, an output column counter for the fit rule) when it is redirected.
// Answers come from the key source: the keyboard, or a redirected standard input read byte by
// byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "ports/byte_sink.h"
#include "ports/display.h"
#include "ports/key_source.h"
#include "ports/screen_model.h"

namespace marvoc {

struct ConsoleSetup {
  ScreenModel* screen = nullptr;
  Display* display = nullptr;
  KeySource* keys = nullptr;
  // Standard output when it is not the console; nullptr when it is.
  ByteSink* redirected_output = nullptr;
  bool input_is_console = false;
  // The keyboard is a terminal in line mode that shows each answer as it is typed, line end
  // included (TERM=dumb): redirected output then gets no copy of the answer.
  bool terminal_echoes_answers = false;
  // Redirected output is a terminal all the same (TERM=dumb): the end finishes a line it left
  // open, so that the shell's prompt starts on a line of its own.
  bool output_is_terminal = false;
};

class ConsoleIo {
 public:
  // A text that is printed many times as an item with its line end (PrintText(text, true)):
  // looked at once, so that printing a plain one costs a single copy.
  class PreparedLine {
   public:
    explicit PreparedLine(std::string_view text);
    std::string_view text() const { return std::string_view(with_end_).substr(0, length_); }

   private:
    friend class ConsoleIo;
    std::string with_end_;  // the text, then CR LF
    std::size_t length_;
    bool plain_;  // no byte that acts on the screen or moves the output column
    bool short_;  // with_end_ fits in padded_
    char padded_[16] = {};
  };

  explicit ConsoleIo(const ConsoleSetup& setup);

  void ClearScreen();
  // Fit rule for the whole text, the text, then the line end if asked.
  void PrintText(std::string_view text, bool end_line);
  // The same as PrintText(line.text(), true). At column 1 of redirected output a plain line
  // always fits, so it is only copied.
  void PrintLine(const PreparedLine& line) {
    if (output_ != nullptr && line.plain_ && output_column_ == 1) {
      if (line.short_) {
        output_->WriteShort(line.padded_, line.with_end_.size());
      } else {
        output_->Write(line.with_end_);
      }
      return;
    }
    // At column 1 of the screen the fit rule never ends the line first either (a longer line
    // wraps), so a plain line goes straight to the screen.
    if (output_ == nullptr && line.plain_ && screen_->column() == 1) {
      screen_->WriteGlyphLine(line.text());
      display_->Tick(*screen_);
      return;
    }
    PrintLineWithFit(line);
  }
  // The number item: sign position, digits, one blank; fit rule, then the line end if asked.
  void PrintNumber(std::int32_t number, bool end_line);
  // The characters as they are, with no fit rule.
  void PutText(std::string_view text);
  void EndLine();
  // Asks one question: prompt, "? ", the line editor, the answer rules. Returns the value.
  std::string AskText(std::string_view prompt);

  // The column the fit rule uses: the screen cursor's, or the output column counter's.
  int CurrentColumn() const;
  bool output_is_console() const { return output_ == nullptr; }
  bool input_is_console() const { return input_is_console_; }

  // Draws the screen now and hands queued output to the stream (before a wait, at the end).
  void Present();
  // The same at the end of the run: on a terminal the cursor is then left at the start of the
  // line below the last row used.
  void PresentAtEnd();
  // The host's error number for a write that standard output refused for good; 0 if none.
  int OutputFailure() const { return output_ != nullptr ? output_->failure() : 0; }

  ScreenModel& screen() { return *screen_; }
  KeySource& keys() { return *keys_; }

 private:
  void PrintLineWithFit(const PreparedLine& line);
  void WriteBytes(std::string_view bytes);
  void WriteRedirected(std::string_view bytes);
  void FitItem(std::size_t length);
  void LineEndOnly();
  void AfterOutput();
  std::string ReadAnswerLine();
  void EndAnswerLine(std::string_view line);

  bool terminal_echoes_answers_;
  bool output_is_terminal_;
  ScreenModel* screen_;
  Display* display_;
  KeySource* keys_;
  ByteSink* output_;
  bool input_is_console_;
  std::uint64_t output_column_ = 1;  // redirected mode only; nothing wraps, so it may grow
};

}  // namespace marvoc
