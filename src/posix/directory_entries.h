#pragma once
// The one reader of a directory's entries. It lists the directory open on a descriptor that
// stays the caller's (for openat and fstatat beside the reading): the listing goes through a
// duplicate, which fdopendir takes over and closedir closes. readdir tells its end from a
// failure only by errno; here the end is Next() giving nullptr with error() 0.

#include <dirent.h>

namespace marvoc::posix {

class DirectoryEntries {
 public:
  // Starts the listing of the directory open on `dir_fd` (which must stay open while entries
  // are read), from its first entry whatever was read through `dir_fd` before. When that
  // fails, error() says why and Next() gives nothing.
  explicit DirectoryEntries(int dir_fd);
  ~DirectoryEntries();
  DirectoryEntries(const DirectoryEntries&) = delete;
  DirectoryEntries& operator=(const DirectoryEntries&) = delete;

  // The next entry in the directory's own order, "." and ".." passed over; nullptr at the end
  // or on a failure. The entry is valid until the next call. Its d_type is DT_UNKNOWN where the
  // file system does not say.
  const dirent* Next();

  // 0 while the listing goes well and after its end; otherwise the errno of the failure that
  // ended it (of dup, fdopendir or readdir).
  int error() const { return error_; }

 private:
  DIR* listing_ = nullptr;
  int error_ = 0;
};

}  // namespace marvoc::posix
