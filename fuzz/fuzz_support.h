#pragma once
// What every fuzz target shares: a property check that stops the run with a message, and a
// reader that takes the fuzzer's bytes apart into the choices a target makes.
//
// A target defines LLVMFuzzerTestOneInput. Built with libFuzzer it is fuzzed; built without, a
// small driver (replay_main.cpp) feeds it every file of its seed corpus as a regression test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition, ...)                                                            \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: property failed: %s\n  ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                                      \
      std::fprintf(stderr, "\n");                                                             \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)

namespace marvoc::fuzz {

// The fuzzer's input, read front to back. Past the end every read gives zero, so a target never
// has to check the length before each choice.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return next_ == size_; }
  std::size_t remaining() const { return size_ - next_; }

  std::uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
  bool Bool() { return (Byte() & 1) != 0; }
  // A value in [low, high].
  int Range(int low, int high) {
    const unsigned span = static_cast<unsigned>(high - low) + 1;
    unsigned value = Byte();
    if (span > 256) value = value << 8 | Byte();
    return low + static_cast<int>(value % span);
  }
  // Up to `limit` bytes, the count chosen by the input.
  std::string Bytes(std::size_t limit) {
    const std::size_t wanted = static_cast<std::size_t>(Range(0, static_cast<int>(limit)));
    return Take(wanted);
  }
  // Everything not read yet.
  std::string Rest() { return Take(remaining()); }

 private:
  std::string Take(std::size_t count) {
    if (count > remaining()) count = remaining();
    std::string out(reinterpret_cast<const char*>(data_ + next_), count);
    next_ += count;
    return out;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

// Bytes as C-escaped text, for the messages of failed checks.
inline std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char raw : bytes) {
    const auto c = static_cast<unsigned char>(raw);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
