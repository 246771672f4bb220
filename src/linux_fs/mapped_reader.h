#pragma once
// Reads of an open host file that see the file as it is at each call, mostly without a system
// call. Why each answer is the file as it is at the moment of the read:
//
//  - The file is mapped shared and read-only at open, and the mapping is the page cache itself:
//    another program's writes show in it at once. A page wholly past the file's end raises
//    SIGBUS when touched; the mapping is a fault-absorbing region (sigbus_guard.h), so such a
//    read gives zeros and a fault count instead of ending the process. Truncation zeroes the
//    tail of the page holding the new end, and the kernel fills a page's part past the end with
//    zeros when it maps it. So a byte read from the mapping that is not zero is certainly in the
//    file at that moment: that is the window's fast path (ByteWindow), which costs one load.
//  - A zero byte may be data or may lie past the end. Below the size the reader last learned
//    (fstat), it is proven data when the first mapped page at or after the read's end can be
//    touched without a fault (the file reaches into that page); otherwise fstat tells the size
//    now. At or past the learned size the file can only hold the byte if it grew since, and a
//    grow shows either as non-zero bytes in the mapping or not at all; so unless the change
//    watch (change_watch.h) proves that nothing changed the file since the size was learned,
//    fstat tells the size now. With the watch, a read past the end costs no system call, and
//    the window answers it without a call at all: a walk over a file cut short stays as cheap
//    as one over a whole file. (A change made just as the
//    read runs, whose signal is still on its way, is read as the file was just before it: the
//    answer is always the file as it was at one moment.)
//  - After a fault the reader maps the file over the region again and learns the size once;
//    the window then ends at the page holding that size, so no read touches the missing pages
//    again until a size check finds the file longer.
// Reads past the mapped length, and every read when mapping was not possible, use pread (which
// also sees the file grow).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "file_system/file_system.h"

namespace marvoc {

class ChangeWatch;
class FaultAbsorbingRegion;

class MappedReader {
 public:
  // Maps `fd` when it is a readable regular file that is not empty; otherwise every read goes
  // through pread. Does not take ownership of `fd`.
  explicit MappedReader(int fd);
  ~MappedReader();
  MappedReader(const MappedReader&) = delete;
  MappedReader& operator=(const MappedReader&) = delete;

  // Reads up to buffer.size() bytes at `offset`; `got` is how many the file held there.
  FsOutcome ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t& got);

  // The window onto the mapping; its end is 0 when the file is not mapped.
  const ByteWindow& window() const { return window_; }
  bool mapped() const { return mapping_ != nullptr; }
  // Whether the change watch works, so that reads past the end need no size check.
  bool watching() const;

  // What the reader had to do so far beyond reading the mapping.
  struct Costs {
    std::uint64_t faults = 0;            // pages found missing (absorbed SIGBUS)
    std::uint64_t size_checks = 0;       // fstat calls
    std::uint64_t positioned_reads = 0;  // pread calls
  };
  const Costs& costs() const { return costs_; }

 private:
  FsOutcome ReadFromMapping(std::uint64_t offset, std::span<std::uint8_t> buffer,
                            std::size_t& got);
  FsOutcome ReadWithPread(std::uint64_t offset, std::span<std::uint8_t> buffer,
                          std::size_t& got);
  // True when the file certainly holds every byte below `end` (end <= the learned size).
  bool ProvenByNextPage(std::uint64_t end);
  // Maps the file over the region again when a fault was absorbed since the last look, and
  // learns the size; false when a size check failed.
  FsOutcome TakeNoticeOfFaults();
  FsOutcome LearnSize();
  void Unmap();

  int fd_;
  const std::uint8_t* mapping_ = nullptr;
  std::size_t mapped_length_ = 0;
  std::size_t page_size_ = 4096;
  std::unique_ptr<FaultAbsorbingRegion> region_;
  std::uint64_t faults_seen_ = 0;
  std::unique_ptr<ChangeWatch> watch_;
  std::uint64_t known_size_ = 0;   // the size at the last size check (or at open)
  std::uint64_t known_stamp_ = 0;  // the watch's stamp taken just before that check
  ByteWindow window_;
  Costs costs_;
};

}  // namespace marvoc
