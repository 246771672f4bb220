#pragma once
// Whether an open file may have changed since a moment, told without a system call. inotify
// watches the file for changes of its contents or size (IN_MODIFY: writes, truncation,
// fallocate), and the kernel sends SIGIO for every event it queues; the handler counts them. A
// stamp taken before a size check therefore tells later whether anything changed the file
// since: the count is still the same only while no change was made.
//
// Events for several watches share one queue, which a stamp drains: an event merged into one
// still queued sends no signal, so the queue must be empty whenever a stamp is taken.
//
// A SIGIO that is not one of these events goes to the handler from before (the terminal's
// restore), then to the default action. Where inotify is missing or refuses (no /proc, a limit
// reached) the watch is inactive and every question answers "may have changed".

#include <atomic>
#include <cstdint>

namespace marvoc {

class ChangeWatch {
 public:
  // Watches the file open on `fd` (through /proc/self/fd); does not take ownership.
  explicit ChangeWatch(int fd);
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  bool active() const { return watch_ >= 0; }
  // To be taken just before a size check: empties the event queue, then gives the count.
  std::uint64_t Stamp();
  // True when no change of the file can have happened since `stamp` was taken.
  bool UnchangedSince(std::uint64_t stamp) const;
  // The count itself, for a ByteWindow; nullptr when the watch is inactive.
  const std::atomic<std::uint64_t>* counter() const;

 private:
  int watch_ = -1;
};

}  // namespace marvoc
