#include "terminal/fd_byte_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace marvoc {

bool FdByteSource::Refill() {
  while (!ended_) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      next_ = 0;
      filled_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd_, POLLIN, 0};
      if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // End of the stream, or an error that another read would only repeat.
    ended_ = true;
  }
  return false;
}

}  // namespace marvoc
