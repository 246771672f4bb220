#pragma once
// Handing on a signal that one of this folder's handlers does not claim (a SIGBUS outside a
// guarded mapping, a SIGIO from another descriptor), so that the process meets it as it would
// have without our handler. Async-signal-safe.

#include <signal.h>

namespace marvoc {

// Calls the action that was in place before ours. False when that action is the default or
// ignoring the signal: then nothing was called and the caller decides.
inline bool CallPreviousAction(const struct sigaction& previous, int signal_number,
                               siginfo_t* info, void* context) {
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    if (previous.sa_sigaction == nullptr) return false;
    previous.sa_sigaction(signal_number, info, context);
    return true;
  }
  if (previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN) return false;
  previous.sa_handler(signal_number);
  return true;
}

// Puts the signal's default action back.
inline void RestoreDefaultAction(int signal_number) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
}

}  // namespace marvoc
