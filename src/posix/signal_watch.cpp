#include "posix/signal_watch.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "posix/end_signals.h"

namespace marvoc::posix {
namespace {

// What the handler of the thread signals reaches: set before it is installed.
std::atomic<const SignalWatch::Actions*> g_urgent{nullptr};
struct sigaction g_found[NSIG];
bool g_handled[NSIG];

void OnThreadSignal(int signal_number) {
  const int saved_errno = errno;
  const SignalWatch::Actions* actions = g_urgent.exchange(nullptr);
  if (actions != nullptr && actions->urgent_end != nullptr) actions->urgent_end(actions->context);
  // Held while this runs: delivered on return to the action found at start. A fault that is
  // retried on return is preceded by it.
  ::sigaction(signal_number, &g_found[signal_number], nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

void HandleThreadSignals() {
  for (const int s : kThreadEndSignals) {
    if (::sigaction(s, nullptr, &g_found[s]) != 0) continue;
    // A handler found (a sanitizer's) keeps its own; an ignored signal stays ignored.
    if ((g_found[s].sa_flags & SA_SIGINFO) != 0 || g_found[s].sa_handler != SIG_DFL) continue;
    struct sigaction ours {};
    ours.sa_handler = OnThreadSignal;
    sigemptyset(&ours.sa_mask);
    g_handled[s] = ::sigaction(s, &ours, nullptr) == 0;
  }
}

void RestoreThreadSignals() {
  for (const int s : kThreadEndSignals) {
    if (g_handled[s]) ::sigaction(s, &g_found[s], nullptr);
    g_handled[s] = false;
  }
}

bool AtDefaultAction(int signal_number) {
  struct sigaction found {};
  if (::sigaction(signal_number, nullptr, &found) != 0) return false;
  return (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_DFL;
}

// Lets `signal_number`, at its default action, through to this thread alone.
void TakeDefaultAction(int signal_number) {
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(signal_number);
  ::pthread_sigmask(SIG_BLOCK, &just_this, nullptr);
}

}  // namespace

SignalWatch::SignalWatch(Actions actions) : actions_(std::move(actions)) {
  sigemptyset(&watched_);
  for (const int s : kOutsideEndSignals) {
    if (AtDefaultAction(s)) sigaddset(&watched_, s);
  }
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
    if (AtDefaultAction(s)) sigaddset(&watched_, s);
  }
  if (AtDefaultAction(SIGTSTP)) sigaddset(&watched_, SIGTSTP);
  sigaddset(&watched_, SIGCONT);
  ::pthread_sigmask(SIG_BLOCK, &watched_, &mask_before_);
  try {
    thread_ = std::thread([this] { Watch(); });
  } catch (const std::system_error&) {
    ::pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
    return;
  }
  g_urgent = &actions_;
  HandleThreadSignals();
}

SignalWatch::~SignalWatch() {
  if (!thread_.joinable()) return;
  RestoreThreadSignals();
  g_urgent = nullptr;
  ending_ = 1;
  ::pthread_kill(thread_.native_handle(), SIGCONT);  // wakes the watch: a continue does nothing
  thread_.join();
  ::pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
}

void SignalWatch::Watch() {
  for (;;) {
    int signal_number = 0;
    if (::sigwait(&watched_, &signal_number) != 0) continue;
    if (signal_number == SIGCONT) {
      if (ending_) return;
      if (actions_.after_continue) actions_.after_continue();
    } else if (signal_number == SIGTSTP) {
      if (actions_.before_stop) actions_.before_stop();
      // Stops the process here until a continue, which the next wait takes. A process group
      // that no shell looks after (orphaned) is not stopped: the kernel drops the signal.
      TakeDefaultAction(signal_number);
    } else {
      if (actions_.before_end) actions_.before_end();
      TakeDefaultAction(signal_number);
      ::_exit(128 + signal_number);  // not reached: the default action ends the process
    }
  }
}

}  // namespace marvoc::posix
