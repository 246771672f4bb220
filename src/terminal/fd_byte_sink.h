#pragma once
// Standard output as a byte stream when it is not the console: a large buffer handed to the
// descriptor when full, on Flush and on destruction. Writing retries interrupted and partial
// writes and waits on a non-blocking descriptor. Printing never fails: when the descriptor
// refuses bytes for good (a closed pipe, a full disk) the rest of the output is dropped, and
// failure() tells the program (but for a closed pipe) so that it can end the run.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "ports/byte_sink.h"

namespace marvoc {

class FdByteSink final : public ByteSink {
 public:
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;
  // For a file or a pipe: a dump writes tens of MB, and fewer, larger writes cost the kernel
  // less. The pages are only touched as output fills them.
  static constexpr std::size_t kBulkCapacity = 1024 * 1024;

  explicit FdByteSink(int fd, std::size_t capacity = kDefaultCapacity);
  ~FdByteSink() override;
  FdByteSink(const FdByteSink&) = delete;
  FdByteSink& operator=(const FdByteSink&) = delete;

  void Flush() override;

  // Whether the descriptor refused bytes for good, so that output is being dropped.
  bool failed() const { return failed_; }
  int failure() const override { return failure_; }

 private:
  void Overflow(std::string_view bytes) override;
  void WriteOut(const char* data, std::size_t size);

  int fd_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // the queued bytes, then the room
  bool failed_ = false;
  int failure_ = 0;
};

}  // namespace marvoc
