// The terminal display on any sequence of screen changes, frames, clock ticks and terminal
// size changes, in UTF-8 and in single-byte character sets.
//
// Every frame goes to a strict terminal of our own: the only bytes it accepts are the
// display's few sequences (reset, home, erase, the screen colours, cursor show and hide, a
// cursor position on the terminal, the bell) and the glyphs of the character set; it keeps the
// cells as a terminal with automatic wrap would. Properties: nothing else is ever sent; no
// glyph is written where it would wrap or scroll; after every frame the terminal shows the
// screen model's cells as their glyphs in the part of the screen that fits (the top-left part,
// or, while the model's cursor is shown, a part holding the cursor that moves only when the
// cursor leaves it), blank cells around it, the cursor at the model's cursor and shown exactly
// while the model's is; a frame rings the bell exactly when the model's bell sounded since the
// last frame; every glyph of every set is printable bytes only, in one column.

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "charsets.h"
#include "fuzz_support.h"
#include "ports/screen_model.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_port.h"

namespace marvoc::fuzz {
namespace {

void CheckGlyphs(const TerminalCharset& charset) {
  for (int b = 0; b < 256; ++b) {
    const std::string_view glyph = charset.Glyph(static_cast<std::uint8_t>(b));
    FUZZ_CHECK(!glyph.empty() && glyph.size() <= 3, "byte %d has a glyph of %zu bytes", b,
               glyph.size());
    for (const char c : glyph) {
      const auto u = static_cast<unsigned char>(c);
      FUZZ_CHECK(u >= 0x20 && u != 0x7F && (charset.is_utf8() || u < 0x80 || u >= 0xA0),
                 "the glyph of byte %d holds byte 0x%02X", b, u);
    }
    if (!charset.is_utf8()) FUZZ_CHECK(glyph.size() == 1, "byte %d: a glyph of two bytes", b);
  }
}

// A glyph of up to three bytes as one number (its bytes and its length), so that cells compare
// cheaply.
std::uint32_t Packed(std::string_view glyph) {
  std::uint32_t code = static_cast<std::uint32_t>(glyph.size()) << 24;
  for (std::size_t i = 0; i < glyph.size() && i < 3; ++i) {
    code |= static_cast<std::uint32_t>(static_cast<unsigned char>(glyph[i])) << (8 * i);
  }
  return code;
}

std::string Unpacked(std::uint32_t code) {
  std::string glyph;
  for (std::uint32_t i = 0; i < (code >> 24) && i < 3; ++i) {
    glyph.push_back(static_cast<char>((code >> (8 * i)) & 0xFF));
  }
  return glyph;
}

// A terminal that accepts only what the display may send, and remembers its cells.
class StrictTerminal final : public TerminalPort {
 public:
  StrictTerminal(const TerminalCharset& charset, const ScreenModel& model)
      : charset_(charset), model_(model) {
    for (int b = 0; b < 256; ++b) {
      expected_[b] = Packed(charset.Glyph(static_cast<std::uint8_t>(b)));
      glyphs_.insert(expected_[b]);
    }
  }

  // The size the terminal reports (0 = unknown, when it has 25x80 cells) and its new cells,
  // which hold nothing known until drawn.
  void Resize(int rows, int columns) {
    reported_ = TerminalSize{rows, columns};
    rows_ = rows > 0 && columns > 0 ? rows : ScreenModel::kRows;
    columns_ = rows > 0 && columns > 0 ? columns : ScreenModel::kColumns;
    cells_.assign(static_cast<std::size_t>(rows_),
                  std::vector<std::uint32_t>(static_cast<std::size_t>(columns_), kUnknown));
    ++resizes_;
  }
  void Advance(std::int64_t nanos) { now_ += nanos; }

  void Write(std::string_view bytes) override {
    Interpret(bytes);
    CheckFrame();
  }
  TerminalSize Size() override { return reported_; }
  std::uint64_t ResizeCount() override { return resizes_; }
  std::int64_t NowNanos() override { return now_; }

  int frames() const { return frames_; }

 private:
  static constexpr std::uint32_t kUnknown = 0;  // no glyph is empty
  static constexpr std::uint32_t kBlank = (1u << 24) | ' ';

  void Interpret(std::string_view b) {
    bells_ = 0;
    std::size_t i = 0;
    // Compared byte by byte: memcmp would be intercepted and cost far more.
    auto take = [&](std::string_view s) {
      if (b.size() - i < s.size()) return false;
      for (std::size_t k = 0; k < s.size(); ++k) {
        if (b[i + k] != s[k]) return false;
      }
      i += s.size();
      return true;
    };
    while (i < b.size()) {
      if (take("\a")) {
        ++bells_;
      } else if (take("\x1b[0m") || take("\x1b[0;37;40m")) {
      } else if (take("\x1b[H")) {
        MoveTo(1, 1);
      } else if (take("\x1b[2J")) {
        for (auto& row : cells_) std::fill(row.begin(), row.end(), kBlank);
      } else if (take("\x1b[?25l")) {
        cursor_shown_ = false;
      } else if (take("\x1b[?25h")) {
        cursor_shown_ = true;
      } else if (b[i] == '\x1b') {
        CursorPosition(b, i);
      } else {
        Glyph(b, i);
      }
    }
  }

  void CursorPosition(std::string_view b, std::size_t& i) {
    std::size_t j = i + 2;
    auto number = [&](int& n) {
      const std::size_t start = j;
      n = 0;
      while (j < b.size() && b[j] >= '0' && b[j] <= '9' && j - start < 4) n = n * 10 + (b[j++] - '0');
      return j > start && b[start] != '0';
    };
    int row = 0;
    int column = 0;
    const bool ok = b.substr(i, 2) == "\x1b[" && number(row) && j < b.size() && b[j++] == ';' &&
                    number(column) && j < b.size() && b[j++] == 'H';
    FUZZ_CHECK(ok, "an unknown sequence: '%s'", Printable(b.substr(i, 12)).c_str());
    FUZZ_CHECK(row <= rows_ && column <= columns_, "the cursor sent to %d,%d on a %dx%d terminal",
               row, column, rows_, columns_);
    MoveTo(row, column);
    i = j;
  }

  void MoveTo(int row, int column) {
    row_ = row;
    column_ = column;
    pending_wrap_ = false;
  }

  void Glyph(std::string_view b, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(b[i]);
    std::size_t length = 1;
    if (charset_.is_utf8() && lead >= 0x80) length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::uint32_t glyph = length <= 3 && i + length <= b.size() ? Packed(b.substr(i, length)) : kUnknown;
    FUZZ_CHECK(glyphs_.contains(glyph), "bytes that are no glyph: '%s'",
               Printable(b.substr(i, 8)).c_str());
    FUZZ_CHECK(!pending_wrap_, "a glyph written in the pending wrap after column %d", columns_);
    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = glyph;
    if (column_ == columns_) {
      pending_wrap_ = true;
    } else {
      ++column_;
    }
    i += length;
  }

  void CheckFrame() {
    ++frames_;
    FUZZ_CHECK((bells_ > 0) == (model_.bell_count() != bells_drawn_) && bells_ <= 1,
               "a frame rang %d bells for %llu new ones", bells_,
               static_cast<unsigned long long>(model_.bell_count() - bells_drawn_));
    bells_drawn_ = model_.bell_count();

    const int shown_rows = std::min(rows_, ScreenModel::kRows);
    const int shown_columns = std::min(columns_, ScreenModel::kColumns);
    const int model_column = std::min(model_.column(), ScreenModel::kColumns);
    // The part of the model on the terminal: from the cursor while it is shown, else top-left.
    int top = 1;
    int left = 1;
    if (model_.cursor_visible()) {
      top = model_.row() - row_ + 1;
      left = model_column - column_ + 1;
      FUZZ_CHECK(top >= 1 && top + shown_rows - 1 <= ScreenModel::kRows && left >= 1 &&
                     left + shown_columns - 1 <= ScreenModel::kColumns,
                 "the part shown (from %d,%d) leaves the screen", top, left);
      if (view_known_ && size_seen_ == resizes_ && model_.row() >= top_ &&
          model_.row() < top_ + shown_rows && model_column >= left_ &&
          model_column < left_ + shown_columns) {
        FUZZ_CHECK(top == top_ && left == left_,
                   "the part shown moved from %d,%d to %d,%d with the cursor in view", top_,
                   left_, top, left);
      }
      view_known_ = true;
    } else {
      FUZZ_CHECK(row_ == std::min(model_.row(), rows_) && column_ == std::min(model_column, columns_),
                 "the hidden cursor is left at %d,%d, not at the model's %d,%d", row_, column_,
                 model_.row(), model_.column());
      view_known_ = false;
    }
    top_ = top;
    left_ = left;
    size_seen_ = resizes_;
    FUZZ_CHECK(cursor_shown_ == model_.cursor_visible(), "the cursor is %s, the model's %s",
               cursor_shown_ ? "shown" : "hidden", model_.cursor_visible() ? "shown" : "hidden");

    for (int r = 1; r <= rows_; ++r) {
      const std::vector<std::uint32_t>& row = cells_[static_cast<std::size_t>(r - 1)];
      const std::string_view model_row =
          r <= shown_rows ? model_.RowBytes(top + r - 1) : std::string_view();
      for (int c = 1; c <= columns_; ++c) {
        const std::uint32_t cell = row[static_cast<std::size_t>(c - 1)];
        if (r <= shown_rows && c <= shown_columns) {
          const auto byte = static_cast<std::uint8_t>(model_row[static_cast<std::size_t>(left + c - 2)]);
          FUZZ_CHECK(cell == expected_[byte],
                     "terminal cell %d,%d shows '%s', the model's %d,%d holds byte %d", r, c,
                     Printable(Unpacked(cell)).c_str(), top + r - 1, left + c - 1, byte);
        } else {
          FUZZ_CHECK(cell == kBlank, "terminal cell %d,%d outside the screen shows '%s'", r, c,
                     Printable(Unpacked(cell)).c_str());
        }
      }
    }
  }

  const TerminalCharset& charset_;
  const ScreenModel& model_;
  std::array<std::uint32_t, 256> expected_{};
  std::unordered_set<std::uint32_t> glyphs_;
  TerminalSize reported_{};
  int rows_ = 0;
  int columns_ = 0;
  std::vector<std::vector<std::uint32_t>> cells_;
  int row_ = 1;
  int column_ = 1;
  bool pending_wrap_ = false;
  bool cursor_shown_ = true;
  int bells_ = 0;
  std::uint64_t bells_drawn_ = 0;
  std::uint64_t resizes_ = 0;
  std::int64_t now_ = 0;
  int frames_ = 0;
  // The part shown by the last frame while the cursor was shown, and the size it was drawn for.
  bool view_known_ = false;
  int top_ = 1;
  int left_ = 1;
  std::uint64_t size_seen_ = 0;
};

void Resize(InputReader& input, StrictTerminal& terminal) {
  // Mostly small windows, sometimes larger than the screen, sometimes of unknown size.
  const int rows = input.Range(0, 40);
  const int columns = rows == 0 ? 0 : input.Range(1, 120);
  terminal.Resize(rows, columns);
}

void Run(InputReader& input) {
  const TerminalCharset& charset = CharsetNumber(input.Byte());
  static const bool glyphs_checked = [] {
    for (int n = 0; n < kCharsetCount; ++n) CheckGlyphs(CharsetNumber(n));
    return true;
  }();
  (void)glyphs_checked;

  ScreenModel model;
  StrictTerminal terminal(charset, model);
  Resize(input, terminal);
  TerminalDisplay display(terminal, charset);
  while (!input.empty()) {
    switch (input.Range(0, 11)) {
      case 0:
        for (const char c : input.Bytes(100)) model.Write(static_cast<std::uint8_t>(c));
        break;
      case 1:
        for (const char c : input.Bytes(100)) model.WriteGlyph(static_cast<std::uint8_t>(c));
        break;
      case 2: {
        const int row = input.Range(0, 26);
        model.MoveCursor(row, input.Range(0, 82));
        break;
      }
      case 3:
        model.set_cursor_visible(input.Bool());
        break;
      case 4:
        model.Bell();
        break;
      case 5:
        model.Clear();
        break;
      case 6:
        model.LineEnd();
        break;
      case 7:
      case 8:
        display.Present(model);
        break;
      case 9:
        // Time passes while output is written: one clock look per kTicksPerClockCheck ticks.
        terminal.Advance(input.Range(0, 255) * 1'000'000LL);
        for (int i = 0; i < TerminalDisplay::kTicksPerClockCheck; ++i) display.Tick(model);
        break;
      case 10:
        Resize(input, terminal);
        break;
      case 11:
        // The keyboard's redraw while it waits for a key, after the frame it waits on.
        display.Present(model);
        Resize(input, terminal);
        display.RedrawIfResized();
        break;
    }
  }
  display.Present(model);
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marvoc::fuzz::InputReader input(data, size);
  marvoc::fuzz::Run(input);
  return 0;
}
