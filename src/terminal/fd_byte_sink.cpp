#include "terminal/fd_byte_sink.h"

#include <cerrno>

#include "terminal/write_all.h"

namespace marvoc {

FdByteSink::FdByteSink(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity == 0 ? 1 : capacity), buffer_(new char[capacity_]) {
  room_ = buffer_.get();
  room_end_ = room_ + capacity_;
}

FdByteSink::~FdByteSink() { Flush(); }

void FdByteSink::Flush() {
  const std::size_t used = static_cast<std::size_t>(room_ - buffer_.get());
  if (used == 0) return;
  room_ = buffer_.get();
  WriteOut(buffer_.get(), used);
}

void FdByteSink::Overflow(std::string_view bytes) {
  if (bytes.empty()) return;
  Flush();
  if (bytes.size() < capacity_) {
    std::memcpy(room_, bytes.data(), bytes.size());
    room_ += bytes.size();
  } else {
    WriteOut(bytes.data(), bytes.size());
  }
}

void FdByteSink::WriteOut(const char* data, std::size_t size) {
  if (failed_) return;
  errno = 0;
  if (WriteAll(fd_, std::string_view(data, size))) return;
  failed_ = true;
  // A write that took nothing and said nothing counts as an I/O error.
  if (errno != EPIPE) failure_ = errno != 0 ? errno : EIO;
}

}  // namespace marvoc
