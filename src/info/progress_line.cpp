#include "info/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "posix/write_all.h"
#include "runtime/printable_text.h"
#include "runtime/utf8_sequence.h"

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

// The line cut to `width` bytes, never inside a character: a piece of one would reach the
// terminal as bytes that are no UTF-8.
void CutTo(std::string& line, std::size_t width) {
  if (line.size() <= width) return;
  line.resize(width);
  std::size_t last = line.size();
  while (last > 0 && (static_cast<unsigned char>(line[last - 1]) & 0xC0) == 0x80) --last;
  if (last > 0 && Utf8SequenceLength(line, last - 1) == 0) line.resize(last - 1);
}

// Whether the process may draw on the terminal: it is in the terminal's foreground, or the
// terminal is not its controlling one.
bool InForeground(int fd) {
  const pid_t owner = ::tcgetpgrp(fd);
  return owner < 0 || owner == ::getpgrp();
}

}  // namespace

ProgressLine::ProgressLine(int fd)
    : fd_(fd), enabled_(::isatty(fd) == 1), start_(Clock::now()), last_draw_(start_) {
  if (!enabled_) return;
  watch_ = std::make_unique<posix::SignalWatch>(
      posix::SignalWatch::Actions{[this] { BeforeEnd(); }, [this] { BeforeStop(); },
                                  [this] { AfterContinue(); }, EraseInHandler, this});
  // Without the watch a signal would leave the line behind: then none is drawn.
  if (!watch_->Watching()) enabled_ = false;
}

ProgressLine::~ProgressLine() {
  watch_.reset();
  Erase();
}

void ProgressLine::Show(const ScanProgress& progress) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kQuietStart) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (ending_ || stopping_ || (shown_ && now - last_draw_ < kRedrawEvery)) return;
  last_draw_ = now;
  // One column short of the width, so the terminal never wraps the line; blanks and a
  // carriage return draw and erase it without any escape sequence, on any terminal.
  std::string line = "marvoc: " + std::to_string(progress.done) + " of " +
                     std::to_string(progress.found) + " files: " + PrintableText(progress.current);
  CutTo(line, TerminalWidth(fd_) - 1);
  last_line_ = line;
  erased_for_stop_ = false;
  if (InForeground(fd_)) Draw(line);
}

void ProgressLine::Erase() {
  const std::lock_guard<std::mutex> lock(mutex_);
  EraseShown();
}

void ProgressLine::Draw(const std::string& line) {
  std::string text = "\r" + line;
  if (line.size() < shown_width_) text.append(shown_width_ - line.size(), ' ');
  text += '\r';
  // A progress line that cannot be shown is no error.
  posix::WriteAll(fd_, text);
  shown_ = true;
  shown_width_ = line.size();
  drawn_width_ = shown_width_;
}

void ProgressLine::EraseShown() {
  if (!shown_) return;
  posix::WriteAll(fd_, "\r" + std::string(shown_width_, ' ') + "\r");
  shown_ = false;
  shown_width_ = 0;
  drawn_width_ = 0;
}

void ProgressLine::EraseInHandler(void* self) {
  auto* line = static_cast<ProgressLine*>(self);
  std::size_t width = line->drawn_width_.exchange(0);
  if (width == 0) return;
  static constexpr char kBlanks[] =
      "\r                                                               ";
  posix::WriteAll(line->fd_, std::string_view(kBlanks, 1));
  while (width > 0) {
    const std::size_t part = std::min(width, sizeof kBlanks - 2);
    posix::WriteAll(line->fd_, std::string_view(kBlanks + 1, part));
    width -= part;
  }
  posix::WriteAll(line->fd_, std::string_view(kBlanks, 1));
}

void ProgressLine::BeforeEnd() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ending_ = true;
  EraseShown();
}

void ProgressLine::BeforeStop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  erased_for_stop_ = shown_;
  stopping_ = true;
  EraseShown();
}

void ProgressLine::AfterContinue() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
  // Also after SIGSTOP, which nothing could erase: the shell may have written below it.
  if (ending_ || (!shown_ && !erased_for_stop_) || !InForeground(fd_)) return;
  erased_for_stop_ = false;
  shown_width_ = 0;
  Draw(last_line_);
}

}  // namespace marvoc::info
