#pragma once
// A byte sink that keeps everything in memory: redirected output for tests, or a stream with
// nowhere to go.

#include <string>
#include <string_view>

#include "ports/byte_sink.h"

namespace marvoc {

class StringSink final : public ByteSink {
 public:
  void Overflow(std::string_view bytes) override { bytes_.append(bytes); }
  void Flush() override { ++flush_count_; }

  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  int flush_count() const { return flush_count_; }

 private:
  std::string bytes_;
  int flush_count_ = 0;
};

}  // namespace marvoc
