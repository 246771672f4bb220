#pragma once
// The one loop that hands bytes to a descriptor: interrupted and partial writes are retried,
// and on a non-blocking descriptor that is full it waits (poll) until the descriptor takes
// more, so a reader that is slow to read costs time, never output. Only write(2) and poll(2)
// are called, so a signal handler may use it too. It notes no visible act: callers that must
// count one do so themselves.

#include <string_view>

namespace marvoc::posix {

// 0 once every byte was taken; otherwise the errno of the failure that ended the loop (EPIPE,
// EBADF, ENOSPC, EIO for a write that took nothing without saying why). How much of the bytes
// the descriptor took before a failure is unknown.
int WriteAll(int fd, std::string_view bytes);

}  // namespace marvoc::posix
