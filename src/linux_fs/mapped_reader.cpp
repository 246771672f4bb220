#include "linux_fs/mapped_reader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "linux_fs/host_errors.h"
#include "linux_fs/sigbus_guard.h"

namespace marvoc {

MappedReader::MappedReader(int fd) : fd_(fd) {
  long page = sysconf(_SC_PAGESIZE);
  if (page > 0) page_size_ = static_cast<std::size_t>(page);
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return;
  std::size_t length = static_cast<std::size_t>(status.st_size);
  void* mapping = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) return;  // write-only handle and the like: pread only
  mapping_ = static_cast<const std::uint8_t*>(mapping);
  mapped_length_ = length;
}

MappedReader::~MappedReader() {
  if (mapping_ != nullptr) munmap(const_cast<std::uint8_t*>(mapping_), mapped_length_);
}

FsOutcome MappedReader::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                               std::size_t& got) {
  got = 0;
  if (buffer.empty()) return FsOutcome::kOk;
  if (mapping_ != nullptr && offset < mapped_length_) {
    return ReadFromMapping(offset, buffer, got);
  }
  return ReadWithPread(offset, buffer, got);
}

namespace {

// memchr pays a call and its set-up even for the one byte a walk reads at a time.
bool HoldsZeroByte(const std::uint8_t* bytes, std::size_t size) {
  if (size == 1) return bytes[0] == 0;
  return std::memchr(bytes, 0, size) != nullptr;
}

}  // namespace

FsOutcome MappedReader::ReadFromMapping(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                        std::size_t& got) {
  std::size_t in_mapping = std::min<std::size_t>(buffer.size(), mapped_length_ - offset);
  if (!GuardedCopy(buffer.data(), mapping_ + offset, in_mapping)) {
    // Part of the range is past the file's end now.
    return ReadWithPread(offset, buffer, got);
  }
  std::uint64_t end = offset + in_mapping;
  if (HoldsZeroByte(buffer.data(), in_mapping) && !FileReaches(end)) {
    // Zero bytes may be the zeroed tail past a new end: ask for the size now.
    struct stat status;
    if (fstat(fd_, &status) != 0) return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
    std::uint64_t size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    got = size > offset ? static_cast<std::size_t>(std::min<std::uint64_t>(size - offset,
                                                                           in_mapping))
                        : 0;
    if (got < in_mapping) return FsOutcome::kOk;
  } else {
    got = in_mapping;
  }
  if (got == buffer.size()) return FsOutcome::kOk;
  // The request reaches past the mapped length: the file may have grown.
  std::size_t more = 0;
  FsOutcome outcome = ReadWithPread(end, buffer.subspan(got), more);
  got += more;
  return outcome;
}

bool MappedReader::FileReaches(std::uint64_t end) {
  // A page of the mapping can be touched only while the file reaches into it; the first page
  // starting at or after `end` therefore proves that the file holds every byte below `end`.
  std::uint64_t probe = (end + page_size_ - 1) / page_size_ * page_size_;
  if (probe >= mapped_length_) return false;
  std::uint8_t byte;
  return GuardedCopy(&byte, mapping_ + probe, 1);
}

FsOutcome MappedReader::ReadWithPread(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                      std::size_t& got) {
  got = 0;
  while (got < buffer.size()) {
    ssize_t count = pread(fd_, buffer.data() + got, buffer.size() - got,
                          static_cast<off_t>(offset + got));
    if (count < 0) {
      if (errno == EINTR) continue;
      return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return FsOutcome::kOk;
}

}  // namespace marvoc
