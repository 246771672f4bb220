/*
 * Walks the channel and the model's lines in step until a read throws, which is the only way out
 * of the loop when every check holds. The channel must therefore stand at the start of `contents`
 * on entry.
 */
#pragma once
// Reads every line of a file open on an Input channel and compares them with the model.

#include <string>

#include "files/file_channels.h"
#include "fuzz_support.h"
#include "runtime/run_time_error.h"
#include "text_lines_model.h"

namespace marvoc::fuzz {

inline void CheckLinesRead(FileChannels& channels, int channel, std::string_view contents) {
  const ExpectedLines expected = ExpectedTextLines(contents);
  std::size_t read = 0;
  for (;;) {
    // Set afresh each round, so the handler can tell whether the throwing read wrote to it.
    std::string line = "unchanged";
    try {
      channels.ReadLine(channel, line);
    } catch (const RunTimeError& error) {
      // With two expected lines, the third read must throw, while `read` is 2.
      FUZZ_CHECK(read == expected.lines.size(), "the end came after %zu lines of %zu", read,
                 expected.lines.size());
      const int wanted =
          expected.too_long ? error::kIllegalFunctionCall : error::kInputPastEndOfFile;
      FUZZ_CHECK(error.number() == wanted, "line %zu raised %d, not %d", read, error.number(),
                 wanted);
      FUZZ_CHECK(line == "unchanged", "a refused read changed the line");
      return;
    }
    // Must precede the comparison below, which indexes `expected.lines` with `read`.
    FUZZ_CHECK(read < expected.lines.size(), "line %zu '%s' read past the %zu lines", read,
               Printable(line).c_str(), expected.lines.size());
    FUZZ_CHECK(line == expected.lines[read], "line %zu is '%s', not '%s'", read,
               Printable(line).c_str(), Printable(expected.lines[read]).c_str());
    ++read;
  }
}

}  // namespace marvoc::fuzz
