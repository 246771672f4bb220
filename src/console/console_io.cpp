#include "console/console_io.h"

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
    : with_end_(text), length_(text.size()), plain_(true) {
  for (const char c : text) {
    // Every byte that moves the output column is one the screen acts on too.
    if (ActsOnScreen(static_cast<unsigned char>(c))) plain_ = false;
  }
  with_end_.append("\r\n");
  short_ = with_end_.size() <= sizeof padded_;
  if (short_) std::memcpy(padded_, with_end_.data(), with_end_.size());
}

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
  if (output_ == nullptr) display_->Tick(*screen_);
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
