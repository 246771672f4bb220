#pragma once
// The one-line progress count of a long scan on standard error: "files done of found" and the
// current name, shown only when standard error is a terminal and the scan has run for more
// than a second, redrawn at most ten times a second and erased before anything else is
// written to the terminal and at the end. In a pipe or a file it never writes a byte.

#include <chrono>
#include <string>

#include "info/parallel_scan.h"

namespace marvoc::info {

class ProgressLine {
 public:
  // `fd` is the descriptor the line goes to (standard error).
  explicit ProgressLine(int fd);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const ScanProgress& progress);
  // Blanks the line if it is shown; the next Show draws it again.
  void Erase();

 private:
  int fd_;
  bool enabled_;
  bool shown_ = false;
  std::size_t shown_width_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace marvoc::info
