#pragma once
// One file channel's read-ahead: the file's bytes from one positioned read, kept only until the
// program's next visible act (ports/visible_acts.h). Every answer it gives is what a read of the
// file at the last visible act would give. A fill that came back short has met the end of the
// file, so reads at that end are answered too, until the next act, without another read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "file_system/file_system.h"
#include "ports/visible_acts.h"

namespace marvoc {

class ReadAhead {
 public:
  static constexpr std::size_t kCapacity = 16 * 1024;

  // A one-byte read at `position` taken from the buffer when it can answer: true with `byte`
  // the file's byte there and `position` past it, or with `byte` 0 at the file's end
  // (`position` stays). False when the file must be read.
  bool TakeByte(std::uint64_t& position, std::uint8_t& byte) const {
    if (epoch_ != VisibleActCount()) return false;
    const std::uint64_t offset = position - start_;
    if (offset < size_) {
      byte = bytes_[offset];
      ++position;
      return true;
    }
    if (offset != size_ || !reaches_end_) return false;
    byte = 0;
    return true;
  }

  // Whether the buffer can tell the file's bytes from `offset` on in this act: it holds the
  // byte there, or `offset` is the end of the file that the fill met.
  bool Answers(std::uint64_t offset) const {
    if (epoch_ != VisibleActCount()) return false;
    const std::uint64_t index = offset - start_;
    return index < size_ || (index == size_ && reaches_end_);
  }
  // The bytes held from `offset` to the end of the buffer; only where Answers(offset).
  std::span<const std::uint8_t> From(std::uint64_t offset) const {
    const std::uint64_t index = offset - start_;
    return {bytes_.get() + index, static_cast<std::size_t>(size_ - index)};
  }
  // Whether the file ends where the held bytes end.
  bool reaches_end() const { return reaches_end_; }

  // Reads up to kCapacity bytes of the file at `offset` with one positioned read. On a failure
  // the buffer holds nothing.
  FsOutcome Fill(FileSystem& file_system, FileHandle handle, std::uint64_t offset);
  // Forgets what the buffer holds.
  void Drop() { epoch_ = 0; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;  // kCapacity bytes, made by the first fill
  std::uint64_t start_ = 0;                // the file offset of bytes_[0]
  std::uint64_t size_ = 0;                 // how many bytes the fill got
  bool reaches_end_ = false;               // the fill got fewer than kCapacity: the file ends
  std::uint64_t epoch_ = 0;                // the visible-act count of the fill; 0: nothing held
};

}  // namespace marvoc
