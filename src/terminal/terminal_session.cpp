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

// The signals that end the process while the terminal is switched. SIGPIPE is among them: a
// standard output piped into a reader that has gone away ends the run there, as it would any
// program, but not with the keyboard left in raw mode.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr char kResetSequence[] = "\x1b[0m\x1b[?25h";

// Everything here is read by signal handlers: plain data, set up before they are installed.
struct SessionState {
  int modes_fd = -1;  // the terminal whose modes were changed
  termios saved_modes{};
  int display_fd = -1;
  struct sigaction saved_actions[std::size(kEndSignals)] = {};
  struct sigaction saved_winch{};
  bool winch_installed = false;
  int wake_read = -1;
  int wake_write = -1;
};

SessionState g_state;
volatile std::sig_atomic_t g_active = 0;
bool g_atexit_registered = false;
std::atomic<std::uint64_t> g_resize_count{0};

// The part of the restore that a signal handler may do: only async-signal-safe calls.
void RestoreModesAndScreen(int when) {
  if (g_state.display_fd >= 0) {
    // Best effort: a terminal that is gone cannot be reset anyway.
    ssize_t ignored = ::write(g_state.display_fd, kResetSequence, sizeof kResetSequence - 1);
    (void)ignored;
  }
  if (g_state.modes_fd >= 0) ::tcsetattr(g_state.modes_fd, when, &g_state.saved_modes);
}

void OnEndSignal(int signal_number) {
  const int saved_errno = errno;
  if (g_active) {
    g_active = 0;
    RestoreModesAndScreen(TCSANOW);
  }
  // End as the signal would have ended us: the default action, delivered when this returns.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

void OnWindowChange(int) {
  const int saved_errno = errno;
  g_resize_count.fetch_add(1, std::memory_order_relaxed);
  if (g_state.wake_write >= 0) {
    const char byte = 1;
    ssize_t ignored = ::write(g_state.wake_write, &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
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
    if (::tcsetattr(setup.keyboard_fd, TCSADRAIN, &raw) == 0) g_state.modes_fd = setup.keyboard_fd;
  } else if (IsTerminal(setup.display_fd) &&
             ::tcgetattr(setup.display_fd, &g_state.saved_modes) == 0) {
    termios quiet = g_state.saved_modes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (::tcsetattr(setup.display_fd, TCSADRAIN, &quiet) == 0) {
      g_state.modes_fd = setup.display_fd;
    }
  }
  g_state.display_fd = IsTerminal(setup.display_fd) ? setup.display_fd : -1;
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

  g_active = 1;
  struct sigaction end_action {};
  end_action.sa_handler = OnEndSignal;
  sigemptyset(&end_action.sa_mask);
  for (int s : kEndSignals) sigaddset(&end_action.sa_mask, s);
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    // A signal ignored when the program started (nohup, a pipeline that ignores SIGPIPE) stays
    // ignored: whoever started us asked for the run to go on.
    ::sigaction(kEndSignals[i], nullptr, &g_state.saved_actions[i]);
    if (g_state.saved_actions[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kEndSignals[i], &end_action, nullptr);
  }
  if (!g_atexit_registered) {
    g_atexit_registered = true;
    std::atexit(RestoreAtExit);
  }
}

void RestoreTerminalSession() {
  if (!g_active) return;
  g_active = 0;
  RestoreModesAndScreen(TCSADRAIN);
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    ::sigaction(kEndSignals[i], &g_state.saved_actions[i], nullptr);
  }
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
