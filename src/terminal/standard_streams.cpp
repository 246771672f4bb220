#include "terminal/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace marvoc {

void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is taken, which is fd unless a lower one was closed and could not
    // be opened either; then move it into place.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace marvoc
