#include "terminal/fd_byte_sink.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace marvoc {

FdByteSink::FdByteSink(int fd, std::size_t capacity)
    : fd_(fd), capacity_(capacity == 0 ? 1 : capacity), buffer_(new char[capacity_]) {}

FdByteSink::~FdByteSink() { Flush(); }

void FdByteSink::Flush() {
  if (used_ == 0) return;
  WriteOut(buffer_.get(), used_);
  used_ = 0;
}

void FdByteSink::WriteThrough(std::string_view bytes) {
  Flush();
  if (bytes.size() < capacity_) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
  } else {
    WriteOut(bytes.data(), bytes.size());
  }
}

void FdByteSink::WriteOut(const char* data, std::size_t size) {
  while (size > 0 && !failed_) {
    const ssize_t n = ::write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd_, POLLOUT, 0};
      if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
    }
    failed_ = true;
  }
}

}  // namespace marvoc
