#pragma once
// A thread of its own that takes the signals that end or stop the process from outside, so
// that the program can put its terminal right first: the caller's actions run on that thread,
// as ordinary code (no signal handler), then the process ends or stops as the signal would
// have made it (an end gives the status 128+N).
//
// The signals: every one whose default action ends the process and that is sent from outside
// (SIGHUP, SIGINT, SIGQUIT, SIGTERM, the user, timer and limit signals, the real-time ones),
// the stop from the terminal (SIGTSTP, Ctrl-Z) and SIGCONT. Any signal that is not at its
// default action when the watch starts (ignored by nohup, or handled already) is left alone.
//
// The signals a thread gets for what it did itself (a fault, a broken pipe, the file-size
// limit, abort: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGPIPE, SIGXFSZ)
// cannot wait for another thread: a handler calls `urgent_end` on the spot, on whatever thread
// got the signal, and then hands the signal to the action found at start (the default, or a
// sanitizer's report). `urgent_end` may call only async-signal-safe functions. SIGTTIN and SIGTTOU
// are left alone too: they stop a process that uses the terminal from the background, where there
// is nothing to put right, and blocked they would let such a write through instead.
//
// The signals are blocked in the thread that makes the watch, and so in every thread it
// starts afterwards: make the watch before any other thread, and let it end after them.

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace marvoc::posix {

class SignalWatch {
 public:
  struct Actions {
    std::function<void()> before_end;      // the process ends when it returns
    std::function<void()> before_stop;     // the process stops when it returns
    std::function<void()> after_continue;  // after a continue (also one after SIGSTOP)
    void (*urgent_end)(void* context) = nullptr;
    void* context = nullptr;
  };

  // One watch at a time in a process. Watching() is false when the system refused the thread;
  // nothing is blocked or handled then.
  explicit SignalWatch(Actions actions);
  // Stops watching and unblocks the signals: one that came meanwhile takes its action then.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool Watching() const { return thread_.joinable(); }

 private:
  void Watch();

  Actions actions_;
  sigset_t watched_{};
  sigset_t mask_before_{};
  volatile std::sig_atomic_t ending_ = 0;
  std::thread thread_;
};

}  // namespace marvoc::posix
