/*
 * Packs what one statx call reports about a file into three integers, written only when that call
 * succeeds.
 */
#include "linux_fs/host_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace marvoc {

int HostIdentity(int directory_fd, const char* name, FileIdentity& identity) {
  struct statx status;
  // Without AT_EMPTY_PATH an empty name fails with ENOENT.
  const int flags = AT_SYMLINK_NOFOLLOW | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
  if (statx(directory_fd, name, flags, STATX_INO | STATX_BTIME, &status) != 0) return errno;
  identity.volume =
      (std::uint64_t{status.stx_dev_major} << 32) | std::uint64_t{status.stx_dev_minor};
  identity.file = status.stx_ino;
  identity.generation = 0;
  // The bit is clear where no birth time is recorded; generation then stays 0.
  if (status.stx_mask & STATX_BTIME) {
    // In nanoseconds: 2 s and 5 ns give 2000000005.
    identity.generation = static_cast<std::uint64_t>(status.stx_btime.tv_sec) * 1000000000u +
                          status.stx_btime.tv_nsec;
  }
  return 0;
}

}  // namespace marvoc
