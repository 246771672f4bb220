#include "terminal/fd_byte_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace marvoc {

std::optional<std::uint8_t> FdByteSource::Next() {
  while (!ended_) {
    std::uint8_t byte = 0;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n > 0) return byte;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd_, POLLIN, 0};
      if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // End of the stream, or an error that another read would only repeat.
    ended_ = true;
  }
  return std::nullopt;
}

}  // namespace marvoc
