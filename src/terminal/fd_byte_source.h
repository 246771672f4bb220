#pragma once
// The bytes of a file descriptor one at a time (standard input when it is not the keyboard).
// Reads in chunks, since nothing else reads the descriptor; retries interrupted reads and waits
// on a non-blocking descriptor. The end of the stream, or a read error, is final.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace marvoc {

class FdByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}
  FdByteSource(const FdByteSource&) = delete;
  FdByteSource& operator=(const FdByteSource&) = delete;

  // The next byte, or nothing once the stream has ended (then on every later call too).
  std::optional<std::uint8_t> Next() {
    if (next_ == filled_ && !Refill()) return std::nullopt;
    return buffer_[next_++];
  }

 private:
  bool Refill();

  int fd_;
  bool ended_ = false;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint8_t buffer_[4096];
};

}  // namespace marvoc
