#pragma once
// How many descriptors the process holds open: a test that counts before and after shows that
// an owner closed what it opened, on every path.

#include <dirent.h>

#include <string_view>

namespace marvoc::posix {

// The entries of /proc/self/fd, less the one the count reads them through; -1 when the count
// cannot be had.
inline int OpenDescriptors() {
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(fds)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") ++count;
  }
  ::closedir(fds);
  return count - 1;
}

}  // namespace marvoc::posix
