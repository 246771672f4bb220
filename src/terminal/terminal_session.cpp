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

#include "posix/end_signals.h"

namespace marvoc {
namespace {

// The signals whose default action ends the process (besides the real-time ones, numbered at
// run time). SIGPIPE is among them: a standard output piped into a reader that has gone away
// ends the run there, as it would any program, but not with the keyboard left in raw mode. The
// faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) and SIGABRT (abort, std::terminate) are here too: a
// program that dies of a fault should not take the terminal down with it. Both kinds of
// posix/end_signals.h, the thread's own and those from outside, are handled alike here.
template <typename Visit>
void ForEachEndSignal(Visit visit) {
  for (int s : posix::kThreadEndSignals) visit(s);
  for (int s : posix::kOutsideEndSignals) visit(s);
}

// The signals that stop the process from outside (SIGSTOP itself cannot be caught).
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

constexpr char kResetSequence[] = "\x1b[0m\x1b[?25h";
constexpr char kShowCursorSequence[] = "\x1b[?25h";

using SignalHandler = void (*)(int, siginfo_t*, void*);

// Everything here is read by signal handlers: plain data, set up before they are installed.
struct SessionState {
  int modes_fd = -1;  // the terminal whose modes were changed
  termios saved_modes{};
  termios run_modes{};
  int display_fd = -1;
  bool reset_colours = true;
  int wake_read = -1;
  int wake_write = -1;
};

// One signal the session handles: the action found at start, and ours in its place.
struct SignalSlot {
  struct sigaction found {};
  struct sigaction ours {};
  bool installed = false;
};

SessionState g_state;
SignalSlot g_slots[NSIG];

// Between BeginTerminalSession and RestoreTerminalSession.
volatile std::sig_atomic_t g_active = 0;
// The terminal is ours: in the run's modes and showing the run's screen. Not while the process
// is stopped, nor after it was continued in the background (the terminal is then the shell's).
volatile std::sig_atomic_t g_held = 0;
bool g_atexit_registered = false;
std::atomic<std::uint64_t> g_resize_count{0};

// Everything below that a signal handler calls is async-signal-safe.

int TerminalFd() { return g_state.modes_fd >= 0 ? g_state.modes_fd : g_state.display_fd; }

// Whether the process may use the terminal without being stopped for it: its process group is
// the terminal's foreground group, or the terminal is not the controlling one (no job control
// reaches the process through it).
bool InForeground(int fd) {
  const pid_t owner = ::tcgetpgrp(fd);
  return owner < 0 || owner == ::getpgrp();
}

void SetModes(const termios& modes, int when) {
  while (::tcsetattr(g_state.modes_fd, when, &modes) != 0 && errno == EINTR) {
  }
}

void PutTerminalBack(int when) {
  if (!g_held) return;
  g_held = 0;
  if (g_state.display_fd >= 0) {
    // Best effort: a terminal that is gone cannot be reset anyway.
    const char* reset = g_state.reset_colours ? kResetSequence : kShowCursorSequence;
    const std::size_t length =
        g_state.reset_colours ? sizeof kResetSequence - 1 : sizeof kShowCursorSequence - 1;
    ssize_t ignored = ::write(g_state.display_fd, reset, length);
    (void)ignored;
  }
  if (g_state.modes_fd >= 0) SetModes(g_state.saved_modes, when);
}

void WakeKeyWait() {
  if (g_state.wake_write >= 0) {
    const char byte = 1;
    ssize_t ignored = ::write(g_state.wake_write, &byte, 1);
    (void)ignored;
  }
}

// After a continue: in the foreground the run's modes come back and the whole screen is to be
// drawn again (counted as a size change: the window may have changed meanwhile, and the shell
// has written over it); this also follows a SIGSTOP, which cannot be caught, so nothing was put
// back. In the background (bg) the terminal is the shell's and is left alone: the shell's fg
// gives it back and sends another continue.
void ResumeTerminal() {
  if (!InForeground(TerminalFd())) {
    g_held = 0;
    return;
  }
  if (g_state.modes_fd >= 0) SetModes(g_state.run_modes, TCSANOW);
  g_held = 1;
  g_resize_count.fetch_add(1, std::memory_order_relaxed);
  WakeKeyWait();
}

void SetDefaultAction(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
}

bool IsOurs(const struct sigaction& action);

// Hands the signal on to the handler found at start, if there was one (the default action and
// ignoring are not handlers). True when it was called and has returned.
bool CallFoundHandler(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& found = g_slots[signal_number].found;
  if (!g_slots[signal_number].installed || IsOurs(found)) return false;
  if ((found.sa_flags & SA_SIGINFO) != 0) {
    if (found.sa_sigaction == nullptr) return false;
    found.sa_sigaction(signal_number, info, context);
    return true;
  }
  if (found.sa_handler == SIG_DFL || found.sa_handler == SIG_IGN) return false;
  found.sa_handler(signal_number);
  return true;
}

// The run goes on after the terminal was put back: it is taken again by the one path that does
// so, the continue handler, as after a stop. A continue already pending (the process was
// stopped and continued) does it; otherwise one is sent.
void TakeTerminalAgainOnReturn() {
  sigset_t pending;
  if (::sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1) return;
  ::raise(SIGCONT);
}

void OnEndSignal(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  PutTerminalBack(TCSANOW);
  if (CallFoundHandler(signal_number, info, context)) {
    if (g_active) TakeTerminalAgainOnReturn();
  } else {
    g_active = 0;
    // End as the signal would have ended us: the default action, delivered when this returns
    // (a fault that is retried on return is preceded by it).
    SetDefaultAction(signal_number);
    ::raise(signal_number);
  }
  errno = saved_errno;
}

void OnStopSignal(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  PutTerminalBack(TCSANOW);
  if (!CallFoundHandler(signal_number, info, context)) {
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
    ::sigaction(signal_number, &g_slots[signal_number].ours, nullptr);
  }
  if (g_active) TakeTerminalAgainOnReturn();
  errno = saved_errno;
}

void OnContinue(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if (g_active) ResumeTerminal();
  CallFoundHandler(signal_number, info, context);
  errno = saved_errno;
}

void OnWindowChange(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  g_resize_count.fetch_add(1, std::memory_order_relaxed);
  WakeKeyWait();
  CallFoundHandler(signal_number, info, context);
  errno = saved_errno;
}

bool IsOurs(const struct sigaction& action) {
  if ((action.sa_flags & SA_SIGINFO) == 0) return false;
  return action.sa_sigaction == OnEndSignal || action.sa_sigaction == OnStopSignal ||
         action.sa_sigaction == OnContinue || action.sa_sigaction == OnWindowChange;
}

// Every handler runs with all of the session's signals held, so that none interrupts another,
// and on the alternate stack if the handler found there used one (a sanitizer's, for a stack
// overflow). A stop or a continue does not restart the call it interrupts: a key read that the
// terminal's job control interrupted returns to the key wait, which sees the redraw at once.
struct sigaction OurAction(SignalHandler handler, const struct sigaction& found, bool restart) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | (found.sa_flags & SA_ONSTACK) | (restart ? SA_RESTART : 0);
  sigemptyset(&action.sa_mask);
  ForEachEndSignal([&action](int s) { sigaddset(&action.sa_mask, s); });
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&action.sa_mask, s);
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGCONT);
  sigaddset(&action.sa_mask, SIGWINCH);
  return action;
}

// The one policy for every signal the session handles. A signal ignored when the program
// started (nohup, a pipeline that ignores SIGPIPE) stays ignored, since whoever started us
// asked for the run to go on; SIGCONT and SIGWINCH, whose default ends nothing, are always
// taken. A handler found at start is handed each signal after the terminal is put back.
void Install(int signal_number, SignalHandler handler, bool restart = true) {
  SignalSlot& slot = g_slots[signal_number];
  if (::sigaction(signal_number, nullptr, &slot.found) != 0) return;
  const bool ignored = (slot.found.sa_flags & SA_SIGINFO) == 0 && slot.found.sa_handler == SIG_IGN;
  const bool ends_nothing = signal_number == SIGCONT || signal_number == SIGWINCH;
  if (ignored && !ends_nothing) return;
  slot.ours = OurAction(handler, slot.found, restart);
  slot.installed = ::sigaction(signal_number, &slot.ours, nullptr) == 0;
}

void InstallHandlers(bool window_changes) {
  ForEachEndSignal([](int s) { Install(s, OnEndSignal); });
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) Install(s, OnEndSignal);
  for (int s : kStopSignals) Install(s, OnStopSignal, /*restart=*/false);
  Install(SIGCONT, OnContinue, /*restart=*/false);
  if (window_changes) Install(SIGWINCH, OnWindowChange);
}

// Puts back the actions found at start, where the handler is still ours: one installed since
// by someone else stays.
void RestoreHandlers() {
  for (int s = 1; s < NSIG; ++s) {
    SignalSlot& slot = g_slots[s];
    if (!slot.installed) continue;
    slot.installed = false;
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) != 0 || !IsOurs(current)) continue;
    ::sigaction(s, &slot.found, nullptr);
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
  }

  g_held = 1;
  g_active = 1;
  InstallHandlers(/*window_changes=*/g_state.display_fd >= 0);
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
  if (g_state.wake_read >= 0) {
    ::close(g_state.wake_read);
    ::close(g_state.wake_write);
    g_state.wake_read = g_state.wake_write = -1;
  }
}

bool TerminalIsHeld() { return !g_active || g_held; }

std::uint64_t TerminalResizeCount() { return g_resize_count.load(std::memory_order_relaxed); }

int TerminalResizeWakeFd() { return g_state.wake_read; }

void ClearTerminalResizeWake() {
  if (g_state.wake_read < 0) return;
  char buffer[64];
  while (::read(g_state.wake_read, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace marvoc
