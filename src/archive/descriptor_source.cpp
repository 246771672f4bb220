#include "archive/descriptor_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace marvoc::archive {

bool DescriptorSource::Take(int fd, Identity& identity) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.size = status.st_size < 0 ? 0 : static_cast<std::uint64_t>(status.st_size);
  identity.modified_s = status.st_mtim.tv_sec;
  identity.modified_ns = status.st_mtim.tv_nsec;
  identity.changed_s = status.st_ctim.tv_sec;
  identity.changed_ns = status.st_ctim.tv_nsec;
  return true;
}

bool DescriptorSource::Start() {
  if (!Take(fd_, identity_)) return false;
  size_ = identity_.size;
  offset_ = 0;
  cut_short_ = false;
  return true;
}

ssize_t DescriptorSource::Read(std::span<std::uint8_t> buffer) {
  if (offset_ >= size_) return 0;
  const std::uint64_t left = size_ - offset_;
  const std::size_t wanted = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
  for (;;) {
    const ssize_t got = ::pread(fd_, buffer.data(), wanted, static_cast<off_t>(offset_));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) cut_short_ = true;  // the file ends before the size it had
    offset_ += static_cast<std::uint64_t>(got);
    return got;
  }
}

std::int64_t DescriptorSource::Seek(std::int64_t offset, int whence) {
  std::int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<std::int64_t>(offset_);
  } else if (whence == SEEK_END) {
    base = static_cast<std::int64_t>(size_);
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (offset < -base) return -1;
  offset_ = static_cast<std::uint64_t>(base + offset);
  return static_cast<std::int64_t>(offset_);
}

std::int64_t DescriptorSource::Skip(std::int64_t count) {
  if (count <= 0 || offset_ >= size_) return 0;
  const std::uint64_t left = size_ - offset_;
  const std::uint64_t passed =
      static_cast<std::uint64_t>(count) < left ? static_cast<std::uint64_t>(count) : left;
  offset_ += passed;
  return static_cast<std::int64_t>(passed);
}

bool DescriptorSource::Changed() {
  if (cut_short_) return true;
  Identity now;
  if (!Take(fd_, now)) return true;
  return !(now == identity_);
}

}  // namespace marvoc::archive
