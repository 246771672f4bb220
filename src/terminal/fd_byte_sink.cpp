#include "terminal/fd_byte_sink.h"

#include <cerrno>

#include "ports/visible_acts.h"
#include "posix/write_all.h"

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
  const int error = posix::WriteAll(fd_, std::string_view(data, size));
  // Whatever another program did while the write waited is to be seen by the next file read.
  NoteVisibleAct();
  if (error == 0) return;
  failed_ = true;
  if (error != EPIPE) failure_ = error;
}

}  // namespace marvoc
