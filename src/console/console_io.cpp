#include "console/console_io.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "console/number_item.h"

namespace marvoc {
namespace {

// Bytes that change the output column counter other than by one: tab, LF, VT, FF, CR.
constexpr bool MovesOutputColumn(unsigned char byte) {
  return byte <= 13 &&
         ((1u << byte) & ((1u << 9) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13))) != 0;
}

// Bytes that the screen model acts on rather than draws: bell, tab to LF... CR, 28-31.
constexpr bool ActsOnScreen(unsigned char byte) {
  return byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
}

}  // namespace

ConsoleIo::PreparedLine::PreparedLine(std::string_view text)
    : plain_(true), with_end_(text), length_(text.size()) {
  for (const char c : text) {
    // Every byte that moves the output column is one the screen acts on too.
    if (ActsOnScreen(static_cast<unsigned char>(c))) plain_ = false;
  }
  with_end_.append("\r\n");
  padded_size_ = with_end_.size();
  const bool fits = with_end_.size() <= sizeof padded_;
  if (fits) std::memcpy(padded_, with_end_.data(), with_end_.size());
  fast_ = plain_ && fits;
  short_on_screen_ = length_ <= sizeof glyphs_;
  fast_on_screen_ = plain_ && short_on_screen_;
  lines_ = 1;
  std::memset(glyphs_, ' ', sizeof glyphs_);
  if (short_on_screen_) std::memcpy(glyphs_, text.data(), length_);
}

ConsoleIo::PreparedLine::PreparedLine(NothingTag)
    : padded_size_(0),
      fast_(true),
      fast_on_screen_(true),
      lines_(0),
      nothing_(true),
      plain_(true),
      short_on_screen_(false),
      length_(0) {
  std::memset(glyphs_, ' ', sizeof glyphs_);
}

ConsoleIo::PreparedLine ConsoleIo::PreparedLine::Nothing() { return PreparedLine(NothingTag{}); }

ConsoleIo::ConsoleIo(const ConsoleSetup& setup)
    : terminal_echoes_answers_(setup.terminal_echoes_answers),
      output_is_terminal_(setup.output_is_terminal),
      screen_(setup.screen),
      display_(setup.display),
      keys_(setup.keys),
      output_(setup.redirected_output),
      input_is_console_(setup.input_is_console) {}

void ConsoleIo::ClearScreen() {
  // Redirected output gets nothing; the screen (where answers are echoed) is cleared all the same.
  screen_->Clear();
  display_->Tick(*screen_);
}

void ConsoleIo::PrintText(std::string_view text, bool end_line) {
  FitItem(text.size());
  WriteBytes(text);
  if (end_line) LineEndOnly();
  AfterOutput();
}

std::size_t ConsoleIo::PrintLinesOf(std::span<const std::uint8_t> values,
                                    const PreparedLine* lines) {
  if (output_ == nullptr) return PrintBottomLinesOf(values, lines);
  if (output_column_ != 1) return 0;
  // The room's cursor in a local: the copies cannot then make the compiler fetch it anew.
  char* room = output_->room_begin();
  char* const room_end = output_->room_end();
  constexpr std::size_t kCopy = sizeof PreparedLine::padded_;
  std::size_t printed = 0;
  // Pieces of as many lines as the room takes copies of 16 bytes for, so that the copies need no
  // test of the room: each line moves the cursor by 16 bytes at most.
  bool copying = true;
  while (copying) {
    const std::size_t fit = static_cast<std::size_t>(room_end - room) / kCopy;
    const std::size_t end = printed + std::min(fit, values.size() - printed);
    if (end == printed) break;
    for (; printed < end; ++printed) {
      const PreparedLine& line = lines[values[printed]];
      if (!line.fast_) {
        copying = false;
        break;
      }
      std::memcpy(room, line.padded_, kCopy);
      room += line.padded_size_;
    }
  }
  if (printed != 0) output_->CommitRoom(room);
  return printed;
}

std::size_t ConsoleIo::PrintBottomLinesOf(std::span<const std::uint8_t> values,
                                          const PreparedLine* lines) {
  if (!screen_->AtBlankBottom()) return 0;
  // The run: every line that is a copy, up to the one that completes the display's batch of
  // ticks (the display may draw then, a visible act: the run ends with that line).
  const unsigned owed = static_cast<unsigned>(kTicksPerBatch - pending_ticks_);
  std::size_t count = 0;
  unsigned total = 0;
  while (count < values.size()) {
    const PreparedLine& line = lines[values[count]];
    if (!line.fast_on_screen_) break;
    ++count;
    total += line.lines_;
    if (total >= owed) break;
  }
  screen_->WriteBottomLines(count, total, [&](std::size_t i) {
    const PreparedLine& line = lines[values[i]];
    return ScreenModel::BottomLine{line.glyphs_, line.length_, line.lines_};
  });
  pending_ticks_ += static_cast<int>(total);
  if (pending_ticks_ >= kTicksPerBatch) HandOverTicks();
  return count;
}

void ConsoleIo::PrintLineElsewhere(const PreparedLine& line) {
  if (line.nothing_) return;
  if (output_ != nullptr && line.plain_ && output_column_ == 1) {
    output_->Write(line.with_end_);
    return;
  }
  // At column 1 of the screen the fit rule never ends the line first either (a longer line
  // wraps), so a plain line goes straight to the screen.
  if (output_ == nullptr && line.plain_ && screen_->column() == 1) {
    if (line.short_on_screen_) {
      screen_->WriteGlyphLine(line.glyphs_, line.length_);
    } else {
      screen_->WriteGlyphLine(line.text());
    }
    // The display's tick for this line is handed over with those of the lines around it.
    if (++pending_ticks_ >= kTicksPerBatch) HandOverTicks();
    return;
  }
  PrintLineWithFit(line);
}

void ConsoleIo::PrintLineWithFit(const PreparedLine& line) {
  if (!line.plain_) {
    PrintText(line.text(), true);
    return;
  }
  FitItem(line.length_);
  if (output_ != nullptr) {
    output_->Write(line.with_end_);
    output_column_ = 1;
    return;
  }
  screen_->WriteGlyphLine(line.text());
  AfterOutput();
}

void ConsoleIo::PrintNumber(std::int32_t number, bool end_line) {
  char text[kNumberItemMaxLength];
  const std::size_t length = FormatNumberItem(number, text);
  FitItem(length);
  WriteBytes(std::string_view(text, length));
  if (end_line) LineEndOnly();
  AfterOutput();
}

void ConsoleIo::PutText(std::string_view text) {
  WriteBytes(text);
  AfterOutput();
}

void ConsoleIo::EndLine() {
  LineEndOnly();
  AfterOutput();
}

int ConsoleIo::CurrentColumn() const {
  if (output_ == nullptr) return screen_->column();
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  return static_cast<int>(output_column_ < kMax ? output_column_ : kMax);
}

void ConsoleIo::Present() {
  if (pending_ticks_ != 0) HandOverTicks();
  display_->Present(*screen_);
  if (output_ != nullptr) output_->Flush();
}

void ConsoleIo::PresentAtEnd() {
  display_->PresentAtEnd(*screen_);
  if (output_ == nullptr) return;
  if (output_is_terminal_ && output_column_ > 1) LineEndOnly();
  output_->Flush();
}

void ConsoleIo::FitItem(std::size_t length) {
  // An empty item always fits, even where redirected output has run on past column 80.
  if (length == 0) return;
  const std::uint64_t column =
      output_ == nullptr ? static_cast<std::uint64_t>(screen_->column()) : output_column_;
  if (column - 1 + length <= std::uint64_t{ScreenModel::kColumns}) return;
  // At column 1 a long item is not preceded by a line end: it wraps on the screen and runs on
  // in redirected output.
  if (column > 1) LineEndOnly();
}

void ConsoleIo::LineEndOnly() {
  if (output_ == nullptr) {
    screen_->LineEnd();
  } else {
    output_->Write("\r\n");
    output_column_ = 1;
  }
}

void ConsoleIo::AfterOutput() {
  if (output_ != nullptr) return;
  if (pending_ticks_ != 0) HandOverTicks();
  display_->Tick(*screen_);
}

void ConsoleIo::HandOverTicks() {
  const int count = pending_ticks_;
  pending_ticks_ = 0;
  display_->Ticks(*screen_, count);
}

void ConsoleIo::WriteBytes(std::string_view bytes) {
  if (output_ != nullptr) {
    WriteRedirected(bytes);
    return;
  }
  // Runs of bytes the screen only draws go in one piece.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!ActsOnScreen(byte)) continue;
    screen_->WriteGlyphs(bytes.substr(run_start, i - run_start));
    screen_->Write(byte);
    run_start = i + 1;
  }
  screen_->WriteGlyphs(bytes.substr(run_start));
}

void ConsoleIo::WriteRedirected(std::string_view bytes) {
  // Runs of ordinary bytes go to the sink in one piece; only the few bytes that move the
  // column counter (or LF, which becomes CR LF) break a run.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!MovesOutputColumn(byte)) continue;
    if (byte == 10) {
      if (i > run_start) output_->Write(bytes.substr(run_start, i - run_start));
      output_->Write("\r\n");
      output_column_ = 1;
    } else {
      output_->Write(bytes.substr(run_start, i + 1 - run_start));
      if (byte == 9) {
        output_column_ += i - run_start;
        output_column_ = (output_column_ - 1) / 8 * 8 + 9;
      } else {
        output_column_ = 1;
      }
    }
    run_start = i + 1;
  }
  if (run_start < bytes.size()) {
    output_->Write(bytes.substr(run_start));
    output_column_ += bytes.size() - run_start;
  }
}

}  // namespace marvoc
