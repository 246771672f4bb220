#pragma once
// The bytes of a file descriptor one at a time (standard input when it is not the keyboard).
// Each byte is one read of one byte, so that nothing past the answers this run takes leaves the
// descriptor: runs that share an answer file or a pipe each take exactly their own. Retries
// interrupted reads and waits on a non-blocking descriptor. The end of the stream, or a read
// error, is final.

#include <cstdint>
#include <optional>

namespace marvoc {

class FdByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}
  FdByteSource(const FdByteSource&) = delete;
  FdByteSource& operator=(const FdByteSource&) = delete;

  // The next byte, or nothing once the stream has ended (then on every later call too).
  std::optional<std::uint8_t> Next();

 private:
  int fd_;
  bool ended_ = false;
};

}  // namespace marvoc
