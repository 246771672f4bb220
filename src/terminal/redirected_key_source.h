#pragma once
// The key source when standard input is not the keyboard: its bytes, read one at a time, turned
// into keys as ByteKeys says. After the end of the input every read gives kEndOfInput.

#include "ports/byte_keys.h"
#include "ports/key_source.h"
#include "terminal/fd_byte_source.h"

namespace marvoc {

class RedirectedKeySource final : public KeySource {
 public:
  explicit RedirectedKeySource(int fd) : bytes_(fd) {}

  Key ReadKey() override;
  // Bytes in a file or pipe were not typed ahead of a prompt: nothing is dropped.
  void DiscardTypeAhead() override {}

 private:
  FdByteSource bytes_;
  ByteKeys keys_;
};

}  // namespace marvoc
