#pragma once
// The count of the program's visible acts: the moments another program can tell apart from the
// outside (a write to standard output or the terminal, a key read, a wait). The layers that make
// such an act note it; a reader that reads a file ahead of need keeps what it read only while
// the count stays the same. Nothing the program does between two acts can be seen, so such a
// reader cannot be told from one that reads the file afresh for every byte.
//
// One thread: the count is a plain value, read on the program-ROM walk's path for every byte.

#include <cstdint>

namespace marvoc {

namespace visible_acts_detail {
inline std::uint64_t count = 1;
}  // namespace visible_acts_detail

// The acts so far, plus one: never 0, so 0 can stand for "before any act".
inline std::uint64_t VisibleActCount() { return visible_acts_detail::count; }

// Called by whatever makes a visible act, after it (a write once it returned, a key once read).
inline void NoteVisibleAct() { ++visible_acts_detail::count; }

}  // namespace marvoc
