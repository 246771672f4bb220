#pragma once
// A byte sink that keeps everything in memory: redirected output for tests, or a stream with
// nowhere to go. It has no buffer, so each write is a visible act (ports/visible_acts.h), as a
// write to the descriptor would be.

#include <string>
#include <string_view>

#include "ports/byte_sink.h"
#include "ports/visible_acts.h"

namespace marvoc {

class StringSink final : public ByteSink {
 public:
  void Overflow(std::string_view bytes) override {
    bytes_.append(bytes);
    NoteVisibleAct();
  }
  void Flush() override { ++flush_count_; }

  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  int flush_count() const { return flush_count_; }

 private:
  std::string bytes_;
  int flush_count_ = 0;
};

}  // namespace marvoc
