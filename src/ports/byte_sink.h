#pragma once
// A byte stream out of the program: the redirected standard output.
//
// A sink with a buffer lends its free part (the room) to Write, which copies into it without a
// call; only bytes that do not fit go to the sink's Overflow. A sink without room takes every
// write through Overflow.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace marvoc {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Queues the bytes; they reach the stream in order, at the latest on Flush.
  void Write(std::string_view bytes) {
    // Empty writes go to Overflow too (size - 1 wraps), so that no copy meets a null pointer.
    if (bytes.size() - 1 < Room()) {
      std::memcpy(room_, bytes.data(), bytes.size());
      room_ += bytes.size();
      return;
    }
    Overflow(bytes);
  }
  // Write of the first `size` (at most 16) of the 16 bytes at `padded`: with room for all 16,
  // a copy of fixed size, which costs no call.
  void WriteShort(const char (&padded)[16], std::size_t size) {
    if (Room() >= sizeof padded) {
      std::memcpy(room_, padded, sizeof padded);
      room_ += size;
      return;
    }
    Overflow(std::string_view(padded, size));
  }
  // Hands everything queued to the stream.
  virtual void Flush() = 0;
  // The host's error number for a write the stream refused for good (a full disk, an I/O error,
  // a closed descriptor); 0 while none was. A reader that went away (EPIPE) is not counted:
  // what it did not want to read is no failure of the run.
  virtual int failure() const { return 0; }

 protected:
  // Takes bytes that do not fit in the room.
  virtual void Overflow(std::string_view bytes) = 0;
  std::size_t Room() const { return static_cast<std::size_t>(room_end_ - room_); }

  char* room_ = nullptr;  // where the next queued byte goes
  char* room_end_ = nullptr;
};

}  // namespace marvoc
