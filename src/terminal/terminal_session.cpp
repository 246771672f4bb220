#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace marvoc {
namespace {

// The signals whose default action ends the process (besides the real-time ones, numbered at
// run time). SIGPIPE is among them: a standard output piped into a reader that has gone away
// ends the run there, as it would any program, but not with the keyboard left in raw mode. The
// faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) and SIGABRT (abort, std::terminate) are here too: a
// program that dies of a fault should not take the terminal down with it.
constexpr int kEndSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// The signals that stop the process from outside (SIGSTOP itself cannot be caught).
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

constexpr char kResetSequence[] = "\x1b[0m\x1b[?25h";
constexpr char kShowCursorSequence[] = "\x1b[?25h";

// Everything here is read by signal handlers: plain data, set up before they are installed.
struct SessionState {
  int modes_fd = -1;  // the terminal whose modes were changed
  termios saved_modes{};
  termios run_modes{};
  int display_fd = -1;
  bool reset_colours = true;
  struct sigaction saved_winch{};
  bool winch_installed = false;
  int wake_read = -1;
  int wake_write = -1;
};

SessionState g_state;
// The actions found at start for the signals this session handles, by signal number.
struct sigaction g_saved_actions[NSIG];
bool g_installed[NSIG];

// Between BeginTerminalSession and RestoreTerminalSession.
volatile std::sig_atomic_t g_active = 0;
// The terminal is in the run's modes; not while the process is stopped, nor after it was
// continued in the background (the terminal is then the shell's).
volatile std::sig_atomic_t g_switched = 0;
bool g_atexit_registered = false;
std::atomic<std::uint64_t> g_resize_count{0};

// The parts of the restore and the resume that a signal handler may do: async-signal-safe
// calls only.
void PutTerminalBack(int when) {
  if (g_state.display_fd >= 0) {
    // Best effort: a terminal that is gone cannot be reset anyway.
    const char* reset = g_state.reset_colours ? kResetSequence : kShowCursorSequence;
    const std::size_t length =
        g_state.reset_colours ? sizeof kResetSequence - 1 : sizeof kShowCursorSequence - 1;
    ssize_t ignored = ::write(g_state.display_fd, reset, length);
    (void)ignored;
  }
  if (g_switched && g_state.modes_fd >= 0) {
    ::tcsetattr(g_state.modes_fd, when, &g_state.saved_modes);
  }
  g_switched = 0;
}

void WakeKeyWait() {
  if (g_state.wake_write >= 0) {
    const char byte = 1;
    ssize_t ignored = ::write(g_state.wake_write, &byte, 1);
    (void)ignored;
  }
}

// After a stop: the run's modes come back if the process now owns the terminal, and the whole
// screen is drawn again (counted as a size change: the window may have changed meanwhile, and
// the shell has written over it).
void ResumeTerminal() {
  if (g_state.modes_fd >= 0) {
    const pid_t owner = ::tcgetpgrp(g_state.modes_fd);
    if (owner == ::getpgrp()) {
      if (::tcsetattr(g_state.modes_fd, TCSANOW, &g_state.run_modes) == 0) g_switched = 1;
    } else {
      g_switched = 0;
    }
  }
  g_resize_count.fetch_add(1, std::memory_order_relaxed);
  WakeKeyWait();
}

void SetDefaultAction(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
}

// Every handler runs with all of the session's signals held, so that none interrupts another.
struct sigaction HandlerAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : kEndSignals) sigaddset(&action.sa_mask, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&action.sa_mask, s);
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGCONT);
  return action;
}

void OnEndSignal(int signal_number) {
  const int saved_errno = errno;
  if (g_active) {
    g_active = 0;
    PutTerminalBack(TCSANOW);
  }
  // End as the signal would have ended us: the default action, delivered when this returns (a
  // fault that is retried on return is preceded by it).
  SetDefaultAction(signal_number);
  ::raise(signal_number);
  errno = saved_errno;
}

void OnStopSignal(int signal_number) {
  const int saved_errno = errno;
  if (g_active) PutTerminalBack(TCSANOW);
  // Stop as the signal would have stopped us: its default action, let through here. The
  // kernel drops it for an orphaned process group; then the run simply goes on.
  SetDefaultAction(signal_number);
  ::raise(signal_number);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  // Held while this handler runs; let through, it stops the process here until SIGCONT.
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::sigprocmask(SIG_BLOCK, &just_this, nullptr);
  const struct sigaction again = HandlerAction(OnStopSignal);
  ::sigaction(signal_number, &again, nullptr);
  if (g_active) ResumeTerminal();
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (g_active) ResumeTerminal();
  errno = saved_errno;
}

void OnWindowChange(int) {
  const int saved_errno = errno;
  g_resize_count.fetch_add(1, std::memory_order_relaxed);
  WakeKeyWait();
  errno = saved_errno;
}

bool IsOurs(void (*handler)(int)) {
  return handler == OnEndSignal || handler == OnStopSignal || handler == OnContinue;
}

// Installs the handler unless the signal already has an action of its own: one ignored when
// the program started (nohup, a pipeline that ignores SIGPIPE) stays ignored, since whoever
// started us asked for the run to go on; one with a handler (a sanitizer's, the mapped-file
// guard's) keeps it. SIGCONT, which continues the process whatever its action, is always taken.
void Install(int signal_number, void (*handler)(int)) {
  struct sigaction found {};
  if (::sigaction(signal_number, nullptr, &found) != 0) return;
  const bool default_action = (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_DFL;
  if (!default_action && signal_number != SIGCONT) return;
  g_saved_actions[signal_number] = found;
  const struct sigaction action = HandlerAction(handler);
  g_installed[signal_number] = ::sigaction(signal_number, &action, nullptr) == 0;
}

void InstallHandlers() {
  for (int s : kEndSignals) Install(s, OnEndSignal);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) Install(s, OnEndSignal);
  for (int s : kStopSignals) Install(s, OnStopSignal);
  Install(SIGCONT, OnContinue);
}

// Puts back the actions found at start, where the handler is still ours: one installed since
// by someone else (the mapped-file guard) stays.
void RestoreHandlers() {
  for (int s = 1; s < NSIG; ++s) {
    if (!g_installed[s]) continue;
    g_installed[s] = false;
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || !IsOurs(current.sa_handler)) continue;
    ::sigaction(s, &g_saved_actions[s], nullptr);
  }
}

void RestoreAtExit() { RestoreTerminalSession(); }

bool IsTerminal(int fd) { return fd >= 0 && ::isatty(fd) == 1; }

}  // namespace

void BeginTerminalSession(const TerminalSessionSetup& setup) {
  if (g_active) return;
  g_state = SessionState{};
  if (IsTerminal(setup.keyboard_fd) && ::tcgetattr(setup.keyboard_fd, &g_state.saved_modes) == 0) {
    termios raw = g_state.saved_modes;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_state.run_modes = raw;
    if (::tcsetattr(setup.keyboard_fd, TCSADRAIN, &raw) == 0) g_state.modes_fd = setup.keyboard_fd;
  } else if (IsTerminal(setup.display_fd) &&
             ::tcgetattr(setup.display_fd, &g_state.saved_modes) == 0) {
    termios quiet = g_state.saved_modes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    g_state.run_modes = quiet;
    if (::tcsetattr(setup.display_fd, TCSADRAIN, &quiet) == 0) {
      g_state.modes_fd = setup.display_fd;
    }
  }
  g_state.display_fd = IsTerminal(setup.display_fd) ? setup.display_fd : -1;
  g_state.reset_colours = setup.colours;
  if (g_state.modes_fd < 0 && g_state.display_fd < 0) return;  // no terminal to look after

  if (g_state.display_fd >= 0) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
      g_state.wake_read = wake[0];
      g_state.wake_write = wake[1];
    }
    struct sigaction winch {};
    winch.sa_handler = OnWindowChange;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    g_state.winch_installed = ::sigaction(SIGWINCH, &winch, &g_state.saved_winch) == 0;
  }

  g_switched = g_state.modes_fd >= 0 ? 1 : 0;
  g_active = 1;
  InstallHandlers();
  if (!g_atexit_registered) {
    g_atexit_registered = true;
    std::atexit(RestoreAtExit);
  }
}

void RestoreTerminalSession() {
  if (!g_active) return;
  g_active = 0;
  PutTerminalBack(TCSADRAIN);
  RestoreHandlers();
  if (g_state.winch_installed) {
    ::sigaction(SIGWINCH, &g_state.saved_winch, nullptr);
    g_state.winch_installed = false;
  }
  if (g_state.wake_read >= 0) {
    ::close(g_state.wake_read);
    ::close(g_state.wake_write);
    g_state.wake_read = g_state.wake_write = -1;
  }
}

std::uint64_t TerminalResizeCount() { return g_resize_count.load(std::memory_order_relaxed); }

int TerminalResizeWakeFd() { return g_state.wake_read; }

void ClearTerminalResizeWake() {
  if (g_state.wake_read < 0) return;
  char buffer[64];
  while (::read(g_state.wake_read, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace marvoc
