#pragma once
// The signals whose default action ends the process, in two kinds: those a thread gets for
// what it did itself, and those sent from outside (with the real-time ones, SIGRTMIN to
// SIGRTMAX, which are numbered at run time).

#include <csignal>

namespace marvoc::posix {

// A fault, a broken pipe, the file-size limit, abort: delivered to the thread that did it.
inline constexpr int kThreadEndSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL, SIGTRAP,
                                            SIGSYS,  SIGABRT, SIGPIPE, SIGXFSZ};

inline constexpr int kOutsideEndSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
    SIGTERM,   SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

}  // namespace marvoc::posix
