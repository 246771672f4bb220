#pragma once
// A terminal double for the display tests: records every frame written and interprets the few
// sequences the display uses (cursor position, erase display, cursor show/hide, colours, bell)
// into a grid of cells, so a test can compare what a user would see with the model. Cells are
// UTF-8 characters, or single bytes when single_byte_cells is set (an 8-bit terminal).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_port.h"

namespace marvoc::testing {

class FakeTerminal final : public TerminalPort {
 public:
  FakeTerminal(int rows, int columns) { Resize(rows, columns, /*notify=*/false); }

  void Write(std::string_view bytes) override {
    frames.emplace_back(bytes);
    Interpret(bytes);
  }
  TerminalSize Size() override { return TerminalSize{rows_, columns_}; }
  std::uint64_t ResizeCount() override { return resize_count_; }
  std::int64_t NowNanos() override { return now_nanos; }

  // The terminal changes size; its contents are lost as some terminals do on a reflow.
  void Resize(int rows, int columns, bool notify = true) {
    rows_ = rows;
    columns_ = columns;
    cells.assign(rows, std::vector<std::string>(columns, "?"));
    if (notify) ++resize_count_;
  }

  // The glyphs of one row, from column 1, as one UTF-8 string.
  std::string Row(int row, int columns) const {
    std::string s;
    for (int c = 0; c < columns; ++c) s += cells[row - 1][c];
    return s;
  }

  std::vector<std::string> frames;
  std::vector<std::vector<std::string>> cells;  // "?" where nothing was drawn since a reset
  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_shown = true;
  int bells = 0;
  int clears = 0;
  std::string colours;  // the last SGR parameters
  std::int64_t now_nanos = 0;
  bool single_byte_cells = false;

 private:
  void Interpret(std::string_view b) {
    std::size_t i = 0;
    while (i < b.size()) {
      const auto c = static_cast<unsigned char>(b[i]);
      if (c == 0x1B && i + 1 < b.size() && b[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < b.size() && !(b[j] >= 0x40 && b[j] <= 0x7E)) ++j;
        Control(std::string(b.substr(i + 2, j - i - 2)), b[j]);
        i = j + 1;
      } else if (c == 7) {
        ++bells;
        ++i;
      } else {
        std::size_t len = single_byte_cells || c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        Put(std::string(b.substr(i, len)));
        i += len;
      }
    }
  }

  void Control(const std::string& params, char final_byte) {
    if (final_byte == 'H') {
      const auto semi = params.find(';');
      cursor_row = params.empty() ? 1 : std::stoi(params.substr(0, semi));
      cursor_column = semi == std::string::npos ? 1 : std::stoi(params.substr(semi + 1));
    } else if (final_byte == 'J' && params == "2") {
      ++clears;
      for (auto& row : cells) row.assign(columns_, " ");
    } else if (final_byte == 'm') {
      colours = params;
    } else if (params == "?25" && final_byte == 'l') {
      cursor_shown = false;
    } else if (params == "?25" && final_byte == 'h') {
      cursor_shown = true;
    }
  }

  void Put(std::string glyph) {
    if (cursor_row >= 1 && cursor_row <= rows_ && cursor_column >= 1 && cursor_column <= columns_) {
      cells[cursor_row - 1][cursor_column - 1] = std::move(glyph);
    } else {
      ++writes_outside;
    }
    if (cursor_column <= columns_) ++cursor_column;
  }

 public:
  int writes_outside = 0;

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::uint64_t resize_count_ = 0;
};

}  // namespace marvoc::testing
