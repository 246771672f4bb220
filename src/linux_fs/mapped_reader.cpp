#include "linux_fs/mapped_reader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "linux_fs/change_watch.h"
#include "linux_fs/host_errors.h"
#include "linux_fs/sigbus_guard.h"

namespace marvoc {

MappedReader::MappedReader(int fd) : fd_(fd) {
  long page = sysconf(_SC_PAGESIZE);
  if (page > 0) page_size_ = static_cast<std::size_t>(page);
  // Watching from before the size is known, so that no change after it goes unseen.
  watch_ = std::make_unique<ChangeWatch>(fd);
  known_stamp_ = watch_->Stamp();
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return;
  std::size_t length = static_cast<std::size_t>(status.st_size);
  void* mapping = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) return;  // write-only handle and the like: pread only
  mapping_ = static_cast<const std::uint8_t*>(mapping);
  mapped_length_ = length;
  region_ = std::make_unique<FaultAbsorbingRegion>(mapping_, mapped_length_);
  if (!region_->registered()) {
    Unmap();  // a mapping that could fault unguarded is of no use
    return;
  }
  known_size_ = length;
  window_.Set(mapping_, mapped_length_, known_size_, watch_->counter(), known_stamp_);
}

MappedReader::~MappedReader() { Unmap(); }

bool MappedReader::watching() const { return watch_->active(); }

void MappedReader::Unmap() {
  region_.reset();
  if (mapping_ != nullptr) munmap(const_cast<std::uint8_t*>(mapping_), mapped_length_);
  mapping_ = nullptr;
  window_.Set(nullptr, 0, 0, nullptr, 0);
}

FsOutcome MappedReader::LearnSize() {
  ++costs_.size_checks;
  const std::uint64_t stamp = watch_->Stamp();
  struct stat status;
  if (fstat(fd_, &status) != 0) return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
  known_stamp_ = stamp;
  known_size_ = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  // The window stops at the page that holds the end: pages past it would only fault.
  const std::uint64_t pages_end = (known_size_ + page_size_ - 1) / page_size_ * page_size_;
  window_.Set(mapping_, std::min<std::uint64_t>(pages_end, mapped_length_), known_size_,
              mapping_ == nullptr ? nullptr : watch_->counter(), known_stamp_);
  return FsOutcome::kOk;
}

FsOutcome MappedReader::TakeNoticeOfFaults() {
  const std::uint64_t faults = region_->faults();
  if (faults == faults_seen_) return FsOutcome::kOk;
  costs_.faults += faults - faults_seen_;
  faults_seen_ = faults;
  // Pages of zeros stand where the file's pages were: the file over the whole region again.
  void* again = mmap(const_cast<std::uint8_t*>(mapping_), mapped_length_, PROT_READ,
                     MAP_SHARED | MAP_FIXED, fd_, 0);
  if (again == MAP_FAILED) {
    Unmap();
    return FsOutcome::kOk;  // pread from now on
  }
  return LearnSize();
}

FsOutcome MappedReader::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                               std::size_t& got) {
  got = 0;
  if (buffer.empty()) return FsOutcome::kOk;
  if (mapping_ != nullptr) {
    if (FsOutcome outcome = TakeNoticeOfFaults(); outcome != FsOutcome::kOk) return outcome;
  }
  if (mapping_ == nullptr) return ReadWithPread(offset, buffer, got);
  if (offset >= known_size_) {
    // The file can only hold this byte if it grew since the size was learned.
    if (!watch_->UnchangedSince(known_stamp_)) {
      if (FsOutcome outcome = LearnSize(); outcome != FsOutcome::kOk) return outcome;
    }
    if (offset >= known_size_) return FsOutcome::kOk;
  }
  if (offset >= mapped_length_) return ReadWithPread(offset, buffer, got);
  return ReadFromMapping(offset, buffer, got);
}

FsOutcome MappedReader::ReadFromMapping(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                        std::size_t& got) {
  const std::size_t in_mapping = std::min<std::size_t>(buffer.size(), mapped_length_ - offset);
  const std::uint64_t faults_before = region_->faults();
  std::memcpy(buffer.data(), mapping_ + offset, in_mapping);
  if (region_->faults() != faults_before) {
    // Part of the range is past the file's end now: the file itself answers this read.
    if (FsOutcome outcome = TakeNoticeOfFaults(); outcome != FsOutcome::kOk) return outcome;
    return ReadWithPread(offset, buffer, got);
  }
  // Bytes up to the last one that is not zero are certainly in the file.
  std::size_t proven = in_mapping;
  while (proven > 0 && buffer[proven - 1] == 0) --proven;
  const std::uint64_t end = offset + in_mapping;
  if (proven < in_mapping && !(end <= known_size_ && ProvenByNextPage(end))) {
    // Zero bytes that may be the zeroed tail past a new end: ask for the size now.
    if (FsOutcome outcome = LearnSize(); outcome != FsOutcome::kOk) return outcome;
    const std::uint64_t held = known_size_ > offset ? known_size_ - offset : 0;
    got = std::max<std::size_t>(proven, std::min<std::uint64_t>(held, in_mapping));
    if (got < in_mapping) return FsOutcome::kOk;
  }
  got = in_mapping;
  if (got == buffer.size()) return FsOutcome::kOk;
  // The request reaches past the mapped length: the file may have grown.
  std::size_t more = 0;
  FsOutcome outcome = ReadWithPread(end, buffer.subspan(got), more);
  got += more;
  return outcome;
}

bool MappedReader::ProvenByNextPage(std::uint64_t end) {
  // A page of the mapping can be read without a fault only while the file reaches into it; the
  // first page starting at or after `end` therefore proves that the file holds every byte
  // below `end`. A page past the learned size is not tried: it would most likely fault.
  const std::uint64_t probe = (end + page_size_ - 1) / page_size_ * page_size_;
  if (probe >= mapped_length_ || probe >= known_size_) return false;
  const std::uint64_t faults_before = region_->faults();
  [[maybe_unused]] const std::uint8_t byte =
      *static_cast<const volatile std::uint8_t*>(mapping_ + probe);
  if (region_->faults() == faults_before) return true;
  TakeNoticeOfFaults();
  return false;
}

FsOutcome MappedReader::ReadWithPread(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                      std::size_t& got) {
  got = 0;
  while (got < buffer.size()) {
    ++costs_.positioned_reads;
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
