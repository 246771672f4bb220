#pragma once
// Hands every byte to a descriptor: interrupted and partial writes are retried, and on a
// non-blocking descriptor that is full the caller waits (poll) until it can take more.

#include <string_view>

namespace marvoc {

// False when the descriptor refused the bytes for good (closed pipe, hang-up, full disk);
// how much of them it took before then is unknown.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace marvoc
