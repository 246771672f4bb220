#include "posix/directory_entries.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "posix/descriptor.h"

namespace marvoc::posix {

DirectoryEntries::DirectoryEntries(int dir_fd) {
  Descriptor listing_fd(::dup(dir_fd));
  if (!listing_fd.valid()) {
    error_ = errno;
    return;
  }
  listing_ = ::fdopendir(listing_fd.get());
  if (listing_ == nullptr) {
    error_ = errno;
    return;  // the duplicate is still ours, and closes here
  }
  listing_fd.Release();  // the listing's now: closedir closes it
  // The duplicate shares its offset with dir_fd: an earlier listing may have moved it.
  ::rewinddir(listing_);
}

DirectoryEntries::~DirectoryEntries() {
  if (listing_ != nullptr) ::closedir(listing_);
}

const dirent* DirectoryEntries::Next() {
  if (listing_ == nullptr || error_ != 0) return nullptr;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing_);
    if (entry == nullptr) {
      error_ = errno;
      return nullptr;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") return entry;
  }
}

}  // namespace marvoc::posix
