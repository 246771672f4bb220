#pragma once
// The terminal's modes for the run, and putting them back on every way out.
//
// BeginTerminalSession saves the modes and switches them: the keyboard terminal to raw input
// (no echo, no line buffering, no signals or flow control from keys, so Ctrl-C arrives as the
// byte 3; output processing is left alone); a terminal used only to show the screen gets its
// echo switched off so that stray typing does not scribble on it. It installs handlers for
// SIGINT, SIGTERM, SIGHUP and SIGPIPE that put the terminal back and then end the process as the
// signal would have (a signal that was ignored at start stays ignored), notes SIGWINCH, and
// registers RestoreTerminalSession with atexit.
//
// RestoreTerminalSession puts the saved modes back, resets the colours, shows the cursor and
// reinstalls the earlier signal handlers. It may be called any number of times.
//
// The state is process-wide (the handlers reach it), so there is one session per process.

#include <cstdint>

namespace marvoc {

struct TerminalSessionSetup {
  int keyboard_fd = -1;  // a terminal read as the keyboard, or -1
  int display_fd = -1;   // a terminal the screen is drawn on, or -1
};

void BeginTerminalSession(const TerminalSessionSetup& setup);
void RestoreTerminalSession();

// How many size changes the terminal has reported (SIGWINCH) so far.
std::uint64_t TerminalResizeCount();
// A descriptor that becomes readable after each size change, so that a wait for a key can wake
// up and redraw; -1 if there is none. ClearTerminalResizeWake() empties it.
int TerminalResizeWakeFd();
void ClearTerminalResizeWake();

}  // namespace marvoc
