#include "info/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "posix/write_all.h"
#include "runtime/printable_text.h"

namespace marvoc::info {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::size_t TerminalWidth(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

ProgressLine::ProgressLine(int fd)
    : fd_(fd), enabled_(::isatty(fd) == 1), start_(Clock::now()), last_draw_(start_) {}

ProgressLine::~ProgressLine() { Erase(); }

void ProgressLine::Show(const ScanProgress& progress) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kQuietStart || (shown_ && now - last_draw_ < kRedrawEvery)) return;
  last_draw_ = now;
  // One column short of the width, so the terminal never wraps the line; blanks and a
  // carriage return draw and erase it without any escape sequence, on any terminal.
  const std::size_t width = TerminalWidth(fd_) - 1;
  std::string line = "marvoc: " + std::to_string(progress.done) + " of " +
                     std::to_string(progress.found) + " files: " + PrintableText(progress.current);
  if (line.size() > width) line.resize(width);
  std::string text = "\r" + line;
  if (line.size() < shown_width_) text.append(shown_width_ - line.size(), ' ');
  text += '\r';
  // A progress line that cannot be shown is no error.
  posix::WriteAll(fd_, text);
  shown_ = true;
  shown_width_ = line.size();
}

void ProgressLine::Erase() {
  if (!shown_) return;
  posix::WriteAll(fd_, "\r" + std::string(shown_width_, ' ') + "\r");
  shown_ = false;
  shown_width_ = 0;
}

}  // namespace marvoc::info
