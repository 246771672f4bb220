#pragma once
// What the terminal display needs of a terminal: a place to write frames, its size, notice of
// size changes, and a clock. FdTerminalPort is the real one; tests use a recording double.

#include <cstdint>
#include <string_view>

namespace marvoc {

struct TerminalSize {
  int rows = 0;  // 0 when unknown
  int columns = 0;
};

class TerminalPort {
 public:
  virtual ~TerminalPort() = default;
  // Hands one frame to the terminal, all of it, waiting as needed. A terminal that has gone
  // away is ignored: drawing never fails. FdTerminalPort also drops frames while the program
  // runs in the background (TerminalIsHeld): a redraw in full follows when it is back.
  virtual void Write(std::string_view bytes) = 0;
  virtual TerminalSize Size() = 0;
  // Goes up each time the terminal reports a change of size.
  virtual std::uint64_t ResizeCount() = 0;
  // A monotonic clock in nanoseconds.
  virtual std::int64_t NowNanos() = 0;
};

// A terminal open on a file descriptor (standard output, or the keyboard's terminal). Not owned.
class FdTerminalPort final : public TerminalPort {
 public:
  explicit FdTerminalPort(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;
  TerminalSize Size() override;
  std::uint64_t ResizeCount() override;
  std::int64_t NowNanos() override;

 private:
  int fd_;
  bool broken_ = false;
};

}  // namespace marvoc
