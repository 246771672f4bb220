#pragma once
// The one-line progress count of a long scan on standard error: "files done of found" and the
// current name, shown only when standard error is a terminal and the scan has run for more
// than a second, redrawn at most ten times a second and erased before anything else is
// written to the terminal and at the end. In a pipe or a file it never writes a byte.
//
// The line does not outlive the run: a signal from outside that ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE, ...) erases it before the process ends as the signal would have
// made it (status 128+N), and a stop (Ctrl-Z) erases it before the process stops; the continue
// draws it again when the process is in the terminal's foreground. It is drawn only then.
//
// Make it before any thread of the scan: the signals are blocked in the thread that makes it
// and so in the threads started after (see posix/signal_watch.h).

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "info/parallel_scan.h"
#include "posix/signal_watch.h"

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
  void Draw(const std::string& line);  // with mutex_ held
  void EraseShown();                   // with mutex_ held
  void BeforeEnd();
  void BeforeStop();
  void AfterContinue();
  static void EraseInHandler(void* self);  // async-signal-safe

  int fd_;
  bool enabled_;
  std::mutex mutex_;     // the state below, shared with the signal watch's thread
  bool ending_ = false;  // a signal is ending the process: nothing more is drawn
  bool shown_ = false;
  bool erased_for_stop_ = false;
  // Erased for a stop that has not taken effect yet: nothing is drawn until the continue, or
  // the line would be back on the screen while the process is stopped.
  bool stopping_ = false;
  std::size_t shown_width_ = 0;
  std::atomic<std::size_t> drawn_width_{0};  // shown_width_ for EraseInHandler
  std::string last_line_;                    // for the redraw after a continue
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  std::unique_ptr<posix::SignalWatch> watch_;  // last: it ends first
};

}  // namespace marvoc::info
