#pragma once
// Copying from a file mapping that may fault: pages of a mapping that lie wholly past the end of
// a file that was truncated meanwhile raise SIGBUS when touched. A guarded copy catches that and
// reports failure instead of ending the process. Outside a guarded copy a SIGBUS goes to the
// handler installed before the guard's (which puts the terminal back), then to the default
// action (the handler puts it back and lets the fault happen again).

#include <cstddef>

namespace marvoc {

// Copies `size` bytes from `mapped` to `destination`; false when the copy touched a page that
// is no longer backed by the file (the destination then holds an unspecified part of the bytes).
// Installs the process's SIGBUS handler on first use.
bool GuardedCopy(void* destination, const void* mapped, std::size_t size);

}  // namespace marvoc
