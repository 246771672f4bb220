#pragma once
// The terminal's modes for the run, and putting them back on every way out.
//
// BeginTerminalSession saves the modes and switches them: the keyboard terminal to raw input
// (no echo, no line buffering, no signals or flow control from keys, so Ctrl-C arrives as the
// byte 3; output processing is left alone); a terminal used only to show the screen gets its
// echo switched off so that stray typing does not scribble on it. It registers
// RestoreTerminalSession with atexit and handles signals from then on, every one of them here
// and under one policy:
// - every signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGPIPE,
//   SIGQUIT, the user, timer and limit signals, the real-time ones, the faults and SIGABRT)
//   puts the terminal back and then ends the process as the signal would have;
// - SIGTSTP, SIGTTIN and SIGTTOU put the terminal back and stop the process as the signal
//   would have;
// - SIGCONT takes the terminal again if the process is in its foreground then: the run's modes
//   come back and the whole screen is to be drawn again, which counts as a size change below.
//   Continued in the background (a shell's bg), the process leaves the terminal to the shell
//   until a continue finds it in the foreground (the shell's fg sends one);
// - SIGWINCH is counted.
// A signal that was ignored at start stays ignored (SIGCONT and SIGWINCH, which end nothing,
// are taken anyway). One that already had a handler (a sanitizer's) still reaches it: the
// handler is called once the terminal is put back, and if it returns the run goes on as after
// a continue. A stop or a continue restarts no call it interrupts, so a read of the keyboard
// that job control interrupted returns (EINTR) to its wait, which then redraws.
//
// RestoreTerminalSession puts the saved modes back, resets the colours (unless the screen sent
// none), shows the cursor and reinstalls the signal actions found at start. It may be called
// any number of times.
//
// The state is process-wide (the handlers reach it), so there is one session per process.

#include <cstdint>

namespace marvoc {

struct TerminalSessionSetup {
  int keyboard_fd = -1;  // a terminal read as the keyboard, or -1
  int display_fd = -1;   // a terminal the screen is drawn on, or -1
  bool colours = true;   // false: the screen sent no colours, so none are reset (NO_COLOR)
};

void BeginTerminalSession(const TerminalSessionSetup& setup);
void RestoreTerminalSession();

// Whether the screen may be drawn on the terminal now: not while the process has been continued
// in the background, where drawing would write over the shell's lines. The full redraw asked
// for when it is in the foreground again shows what was not drawn meanwhile. True when no
// session is active.
bool TerminalIsHeld();

// How many times so far the terminal has changed size (SIGWINCH) or been given back by a
// continue in the foreground (SIGCONT): each calls for the screen to be drawn again in full.
std::uint64_t TerminalResizeCount();
// A descriptor that becomes readable after each of those, so that a wait for a key can wake
// up and redraw; -1 if there is none. ClearTerminalResizeWake() empties it.
int TerminalResizeWakeFd();
void ClearTerminalResizeWake();

}  // namespace marvoc
