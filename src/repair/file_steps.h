#pragma once
// The small steps the writer is made of, each on open descriptors and each answering with the
// host's error number (0 for success), so that the writer can say which step failed and undo
// what came before it.

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>

namespace marvoc::repair {

// Writes every byte at the descriptor's position through the program's one write loop: 0, or
// the errno of the failure.
int WriteFully(int fd, std::span<const std::uint8_t> bytes);

// Reads up to `bytes.size()` bytes at `offset`; the count read, or -errno.
long long ReadAt(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset);

// fsync, going on after an interruption.
int SyncFile(int fd);

// Gives `to_fd` the owner, group and mode in `from` and the extended attributes `from_fd`
// carries. Owner and group that cannot be set are an error only when they differ from the
// ones the new file already has; extended attributes the file system or the user's rights
// do not allow are left out (a file system without them cannot hold them anyway).
int CopyAttributes(int from_fd, const struct stat& from, int to_fd);

// Sets the access and modification times of `fd` to those in `from` (for backup copies, so
// that a copy put back looks like the file that was there).
int CopyTimes(const struct stat& from, int fd);

// The host's words for an error number.
std::string ErrorText(int error);

}  // namespace marvoc::repair
