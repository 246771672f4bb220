#pragma once
// The one owner of a descriptor that is read from or walked through: it closes the descriptor
// once, when it is dropped or given another, and a move hands the descriptor over. The close's
// own outcome is not looked at: nothing was written through these descriptors, so a failing
// close loses nothing (a file that is written checks its close itself).

#include <unistd.h>

namespace marvoc::posix {

class Descriptor {
 public:
  Descriptor() = default;
  // Takes `fd` over; a negative one (a failed open) is held as no descriptor.
  explicit Descriptor(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // The descriptor, or -1 when none is held.
  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }

  // Closes the descriptor held, if any, and holds `fd` instead.
  void Reset(int fd = -1) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd < 0 ? -1 : fd;
  }

  // Gives the descriptor up without closing it: the caller owns it now.
  int Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace marvoc::posix
