#include "terminal/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace marvoc {

void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Read-only for every one of them: a write to a closed output still fails (EBADF), as it
    // would have on the closed descriptor, and is reported as the failure it is.
    const int opened = ::open("/dev/null", O_RDONLY);
    // The lowest free number is taken, which is fd unless a lower one was closed and could not
    // be opened either; then move it into place.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace marvoc
