#include "linux_fs/sigbus_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace marvoc {
namespace {

// Set only while a guarded copy runs on this thread.
thread_local sigjmp_buf* volatile active_guard = nullptr;
// The SIGBUS action from before the guard's (the terminal's restore, a sanitizer's report).
struct sigaction previous_action {};

void OnSigbus(int signal_number, siginfo_t* info, void* context) {
  sigjmp_buf* guard = active_guard;
  if (guard != nullptr) {
    active_guard = nullptr;
    // SA_NODEFER kept SIGBUS unblocked, so the jump needs no signal-mask restore.
    siglongjmp(*guard, 1);
  }
  // Not ours: to the handler from before, which ends the process in its own way...
  if ((previous_action.sa_flags & SA_SIGINFO) != 0 && previous_action.sa_sigaction != nullptr) {
    previous_action.sa_sigaction(signal_number, info, context);
  } else if ((previous_action.sa_flags & SA_SIGINFO) == 0 &&
             previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    previous_action.sa_handler(signal_number);
  }
  // ...or, if there was none or it returned, back to the default action: returning re-runs the
  // faulting access, which then ends the process as it would have without this handler.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
}

void InstallHandler() {
  struct sigaction action {};
  action.sa_sigaction = OnSigbus;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previous_action);
}

}  // namespace

bool GuardedCopy(void* destination, const void* mapped, std::size_t size) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);

  sigjmp_buf guard;
  // No signal mask is saved: that would cost a system call on every copy.
  if (sigsetjmp(guard, 0) != 0) return false;
  active_guard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(destination, mapped, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  active_guard = nullptr;
  return true;
}

}  // namespace marvoc
