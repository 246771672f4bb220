#pragma once
// What reading a text file line by line must give, computed from the whole contents at once:
// the data ends at the first byte 26; a CR ends a line unless it directly follows a LF (a
// dropped NUL in between breaks that pair), and a LF right after the ending CR goes with it;
// NUL bytes are dropped; the last line needs no end. A line longer than kMaxLineLength
// characters is refused with "Illegal function call".

#include <string>
#include <string_view>
#include <vector>

#include "files/file_channels.h"

namespace marvoc::fuzz {

struct ExpectedLines {
  std::vector<std::string> lines;
  bool too_long = false;  // the line after `lines` is refused as too long
};

inline ExpectedLines ExpectedTextLines(std::string_view contents) {
  const std::string_view data = contents.substr(0, contents.find('\x1a'));
  ExpectedLines expected;
  std::size_t i = 0;
  while (i < data.size()) {
    std::string line;
    bool after_lf = false;
    while (i < data.size()) {
      const char c = data[i++];
      if (c == '\r' && !after_lf) {
        if (i < data.size() && data[i] == '\n') ++i;
        break;
      }
      if (c == '\0') {
        after_lf = false;
        continue;
      }
      if (line.size() == kMaxLineLength) {
        expected.too_long = true;
        return expected;
      }
      line += c;
      after_lf = c == '\n';
    }
    expected.lines.push_back(std::move(line));
  }
  return expected;
}

// The contents a line-reading target works on: the input after its first byte, repeated
// 1 + (first byte % 16) times, so that short inputs reach past chunk and line-length limits.
inline std::string RepeatedContents(std::string_view input) {
  if (input.empty()) return {};
  const int copies = 1 + static_cast<unsigned char>(input[0]) % 16;
  std::string contents;
  for (int i = 0; i < copies; ++i) contents.append(input.substr(1));
  return contents;
}

}  // namespace marvoc::fuzz
