#pragma once
// An open archive file seen through its descriptor: positioned reads from an offset of our own
// (several readers may share one descriptor), seeks within the size it had when it was opened,
// and a check that it is still the file it was then. The descriptor stays the caller's.

#include <sys/types.h>

#include <cstdint>
#include <span>

namespace marvoc::archive {

class DescriptorSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}

  // Takes the file's status to compare against later; false (errno set) when fstat fails.
  bool Start();

  // Up to `buffer.size()` bytes from the current offset, never past the size at Start; 0 at
  // that end, -1 with errno on a failed read. A file that ends sooner than that size has
  // changed: it gives 0 and Changed() is true from then on.
  ssize_t Read(std::span<std::uint8_t> buffer);
  // Moves the offset as lseek would (SEEK_SET, SEEK_CUR, SEEK_END); -1 for a place before the
  // start or a bad `whence`. Places past the end are kept and read as the end.
  std::int64_t Seek(std::int64_t offset, int whence);
  // Moves the offset forward by up to `count` bytes, never past the end; the bytes passed.
  std::int64_t Skip(std::int64_t count);

  std::uint64_t size() const { return size_; }
  // True when the file was cut short while read or its size, times, or identity are no longer
  // those taken at Start.
  bool Changed();

 private:
  int fd_;
  std::uint64_t offset_ = 0;
  std::uint64_t size_ = 0;
  bool cut_short_ = false;
  struct Identity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
    bool operator==(const Identity&) const = default;
  } identity_;
  static bool Take(int fd, Identity& identity);
};

}  // namespace marvoc::archive
