#include "posix/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace marvoc::posix {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return EIO;  // took nothing and said nothing
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // Full: wait until it can take more. A hang-up or an error shows in the next write.
    pollfd writable{fd, POLLOUT, 0};
    while (::poll(&writable, 1, -1) < 0) {
      if (errno != EINTR) return errno;
    }
  }
  return 0;
}

}  // namespace marvoc::posix
