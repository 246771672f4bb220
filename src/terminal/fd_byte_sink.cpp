#include "terminal/fd_byte_sink.h"

#include "terminal/write_all.h"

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
  if (!failed_ && !WriteAll(fd_, std::string_view(data, size))) failed_ = true;
}

}  // namespace marvoc
