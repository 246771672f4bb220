#include "files/read_ahead.h"

#include <algorithm>

namespace marvoc {

FsOutcome ReadAhead::Fill(FileSystem& file_system, FileHandle handle, std::uint64_t offset) {
  epoch_ = 0;
  if (!bytes_) bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity);
  std::size_t got = 0;
  const FsOutcome outcome =
      file_system.ReadAt(handle, offset, std::span<std::uint8_t>(bytes_.get(), kCapacity), got);
  if (outcome != FsOutcome::kOk) return outcome;
  start_ = offset;
  size_ = std::min(got, kCapacity);
  reaches_end_ = size_ < kCapacity;
  epoch_ = VisibleActCount();
  return FsOutcome::kOk;
}

}  // namespace marvoc
