#include "linux_fs/sigbus_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "linux_fs/signal_chain.h"

namespace marvoc {
namespace {

// A fixed table, so that the handler never meets a structure being resized. A slot is in use
// while its start is not zero; the handler reads start, then length.
struct Slot {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::size_t> length{0};
  std::atomic<std::uint64_t> faults{0};
};

constexpr int kSlots = 64;
Slot slots[kSlots];
std::mutex slots_mutex;  // taken by registration only, never by the handler
// The SIGBUS action from before ours (the terminal's restore, a sanitizer's report).
struct sigaction previous_action {};
std::atomic<std::uintptr_t> page_mask{~std::uintptr_t{4095}};

void OnSigbus(int signal_number, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  // Only a fault the kernel raised has an address (a SIGBUS sent by kill or raise has none).
  const bool fault = info->si_code > 0;
  for (Slot& slot : slots) {
    if (!fault) break;
    const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
    if (start == 0 || address < start || address - start >= slot.length.load()) continue;
    // A page of zeros in place of the one that lost its file: the faulting read then goes on.
    const std::uintptr_t mask = page_mask.load(std::memory_order_relaxed);
    void* zeros = mmap(reinterpret_cast<void*>(address & mask), ~mask + 1, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    slot.faults.fetch_add(1, std::memory_order_release);
    return;
  }
  // Not ours: to the handler from before, which ends the process in its own way...
  CallPreviousAction(previous_action, signal_number, info, context);
  // ...or, if there was none or it returned, back to the default action: returning re-runs the
  // faulting access, which then ends the process as it would have without this handler.
  RestoreDefaultAction(signal_number);
}

void InstallHandler() {
  const long page = sysconf(_SC_PAGESIZE);
  if (page > 0) page_mask.store(~(static_cast<std::uintptr_t>(page) - 1));
  struct sigaction action {};
  action.sa_sigaction = OnSigbus;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previous_action);
}

}  // namespace

FaultAbsorbingRegion::FaultAbsorbingRegion(const void* start, std::size_t length) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  if (start == nullptr || length == 0) return;
  std::lock_guard<std::mutex> lock(slots_mutex);
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].start.load() != 0) continue;
    slots[i].faults.store(0);
    slots[i].length.store(length);
    slots[i].start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
    slot_ = i;
    return;
  }
}

FaultAbsorbingRegion::~FaultAbsorbingRegion() {
  if (slot_ < 0) return;
  std::lock_guard<std::mutex> lock(slots_mutex);
  slots[slot_].start.store(0, std::memory_order_release);
}

std::uint64_t FaultAbsorbingRegion::faults() const {
  return slot_ < 0 ? 0 : slots[slot_].faults.load(std::memory_order_acquire);
}

}  // namespace marvoc
