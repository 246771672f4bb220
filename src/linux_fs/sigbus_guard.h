#pragma once
// Reading a file mapping that may fault: pages of a mapping that lie wholly past the end of a
// file truncated meanwhile raise SIGBUS when touched. A read inside a registered region never
// ends the process: the SIGBUS handler puts a page of zeros where the faulting page was, counts
// the fault, and lets the read go on, which then reads zeros. The owner of the region notices
// the count going up and maps the file over the region again (Remap) before it trusts it.
//
// So reading a registered region costs nothing extra, not even a setjmp: a plain load either
// reads the file or, after a fault, zero. A SIGBUS anywhere else goes to the handler installed
// before this one (which puts the terminal back), then to the default action (the handler puts
// it back and lets the fault happen again).

#include <cstddef>
#include <cstdint>

namespace marvoc {

class FaultAbsorbingRegion {
 public:
  // Registers [start, start + length). registered() is false when no slot was free (the caller
  // must then not read the region). Installs the process's SIGBUS handler on first use.
  FaultAbsorbingRegion(const void* start, std::size_t length);
  ~FaultAbsorbingRegion();
  FaultAbsorbingRegion(const FaultAbsorbingRegion&) = delete;
  FaultAbsorbingRegion& operator=(const FaultAbsorbingRegion&) = delete;

  bool registered() const { return slot_ >= 0; }
  // How many faults inside the region were absorbed so far.
  std::uint64_t faults() const;

 private:
  int slot_ = -1;
};

}  // namespace marvoc
