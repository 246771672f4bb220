#pragma once
// Reads of an open host file that see the file as it is at each call, without a system call per
// read. The file is mapped shared and read-only at open; a read inside the mapped length copies
// from the mapping, where another process's writes show at once. Truncation is detected without
// a system call in the common case:
//  - truncation zeroes the tail of the page holding the new end, and pages wholly past the end
//    raise SIGBUS (caught by a guarded copy);
//  - so copied bytes that are all non-zero are certainly in the file; when some are zero, a
//    touch of the next mapped page proves the file still reaches past them, and only when that
//    is not possible does fstat tell the current size.
// Reads at or past the mapped length, and every read when mapping was not possible, use pread
// (which also sees the file grow).

#include <cstddef>
#include <cstdint>
#include <span>

#include "file_system/file_system.h"

namespace marvoc {

class MappedReader {
 public:
  // Maps `fd` when it is readable and not empty; otherwise every read goes through pread.
  // Does not take ownership of `fd`.
  explicit MappedReader(int fd);
  ~MappedReader();
  MappedReader(const MappedReader&) = delete;
  MappedReader& operator=(const MappedReader&) = delete;

  // Reads up to buffer.size() bytes at `offset`; `got` is how many the file held there.
  FsOutcome ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& got);

  bool mapped() const { return mapping_ != nullptr; }

 private:
  FsOutcome ReadFromMapping(std::uint64_t offset, std::span<std::uint8_t> buffer,
                            std::size_t& got);
  FsOutcome ReadWithPread(std::uint64_t offset, std::span<std::uint8_t> buffer,
                          std::size_t& got);
  // True when the file certainly holds every byte below `end` (end <= mapped length).
  bool FileReaches(std::uint64_t end);

  int fd_;
  const std::uint8_t* mapping_ = nullptr;
  std::size_t mapped_length_ = 0;
  std::size_t page_size_ = 4096;
};

}  // namespace marvoc
