#pragma once
// Standard input, output and error as the rest of the program expects them: open.
//
// A program started with one of them closed (`<&-`, `>&-`, `2>&-`) would hand that number to
// the next descriptor it opens (a pipe, /dev/tty, a cartridge file), which then passes for the
// stream. OpenClosedStandardStreams opens each closed one of descriptors 0, 1 and 2 on
// /dev/null for reading, so a closed input reads as empty and a write to a closed output fails
// as it would have on the closed descriptor (EBADF). It must run before anything else opens a
// descriptor.

namespace marvoc {

void OpenClosedStandardStreams();

}  // namespace marvoc
