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
#include <span>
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
    // The line PrintLine prints nothing at all for, not even a line end: what a walk that
    // prints a line for some values only prints for the others, so that it needs no test of
    // its own (and, at column 1 of redirected output, costs no test at all).
    static PreparedLine Nothing();

    std::string_view text() const { return std::string_view(with_end_).substr(0, length_); }

   private:
    friend class ConsoleIo;
    struct NothingTag {};
    explicit PreparedLine(NothingTag);

    // What redirected output at column 1 takes: padded_size_ bytes of padded_, copied as 16.
    char padded_[16] = {};     // with_end_, then zero bytes
    std::size_t padded_size_;  // with_end_'s size, 0 for Nothing
    bool fast_;                // plain and short (with_end_ fits in padded_), or Nothing
    // What the bottom row of the screen takes: length_ bytes of glyphs_, as `lines_` lines.
    bool fast_on_screen_;  // plain and the text fits in glyphs_, or Nothing
    unsigned lines_;       // 1, 0 for Nothing
    bool nothing_ = false;
    bool plain_;            // no byte that acts on the screen or moves the output column
    bool short_on_screen_;  // the text fits in glyphs_
    char glyphs_[16];       // the text, then blanks
    std::string with_end_;  // the text, then CR LF
    std::size_t length_;
  };

  explicit ConsoleIo(const ConsoleSetup& setup);

  void ClearScreen();
  // Fit rule for the whole text, the text, then the line end if asked.
  void PrintText(std::string_view text, bool end_line);
  // The same as PrintText(line.text(), true), or nothing for PreparedLine::Nothing(). At column 1
  // of redirected output a plain line always fits, so it is only copied.
  // Inline in every caller: a walk prints millions of lines, and the call would cost more than
  // the copy.
  [[gnu::always_inline]] void PrintLine(const PreparedLine& line) {
    if (output_ != nullptr) {
      if (line.fast_ && output_column_ == 1) {
        output_->WriteShort(line.padded_, line.padded_size_);
        return;
      }
    } else if (line.fast_on_screen_ &&
               screen_->WriteBottomLine(line.glyphs_, line.length_, line.lines_)) {
      // The display's tick for this line is handed over with those of the lines around it.
      pending_ticks_ += static_cast<int>(line.lines_);
      if (pending_ticks_ >= kTicksPerBatch) HandOverTicks();
      return;
    }
    PrintLineElsewhere(line);
  }
  // PrintLine(lines[v]) for the values v of `values` in turn, as far as each line is a copy: into
  // the room redirected output has at column 1, or into the bottom row of a full screen. It stops
  // before a line that would write out or needs more than a copy, and after a line that handed
  // the display its ticks (either may be a visible act); returns how many it printed.
  std::size_t PrintLinesOf(std::span<const std::uint8_t> values, const PreparedLine* lines);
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
  std::size_t PrintBottomLinesOf(std::span<const std::uint8_t> values, const PreparedLine* lines);
  // PrintLine where neither of its inline cases applies.
  void PrintLineElsewhere(const PreparedLine& line);
  void PrintLineWithFit(const PreparedLine& line);
  void WriteBytes(std::string_view bytes);
  void WriteRedirected(std::string_view bytes);
  void FitItem(std::size_t length);
  void LineEndOnly();
  void AfterOutput();
  void HandOverTicks();
  std::string ReadAnswerLine();
  void EndAnswerLine(std::string_view line);

  bool terminal_echoes_answers_;
  bool output_is_terminal_;
  ScreenModel* screen_;
  Display* display_;
  KeySource* keys_;
  ByteSink* output_;
  bool input_is_console_;
  // Display ticks owed for lines printed on the screen and not yet handed over: a dump prints a
  // line in a few nanoseconds, so one call per line would be a large part of its cost. A run of
  // lines into the bottom row between two handovers copies only the last 23 that can show, so a
  // long batch also spares the copies of all the others.
  static constexpr int kTicksPerBatch = 1024;
  int pending_ticks_ = 0;
  std::uint64_t output_column_ = 1;  // redirected mode only; nothing wraps, so it may grow
};

}  // namespace marvoc
