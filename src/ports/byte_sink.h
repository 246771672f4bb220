#pragma once
// A byte stream out of the program: the redirected standard output.

#include <string_view>

namespace marvoc {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Queues the bytes; they reach the stream in order, at the latest on Flush.
  virtual void Write(std::string_view bytes) = 0;
  // Hands everything queued to the stream.
  virtual void Flush() = 0;
};

}  // namespace marvoc
