#pragma once
// The fault address of a run-time error report: which call in the program's own code failed.
// Program code (driver, cartridge, opcodes, listing) marks each statement that calls a library
// operation; a failure deep inside that operation is reported at the outermost call. The two
// numbers are a number for the source file and the line, so they are the same on every run of
// the same build and never a raw memory address.

#include <cstdint>
#include <source_location>

namespace marvoc {

struct FaultAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const FaultAddress&, const FaultAddress&) = default;
};

// Makes `where` the call site that the next run-time error is reported at.
void MarkStatement(std::source_location where = std::source_location::current());

// The address of the statement marked last (0000:0000 before any mark).
FaultAddress CurrentFaultAddress();

// The address that MarkStatement records for a call site; exposed for tests.
FaultAddress FaultAddressOf(const std::source_location& where);

}  // namespace marvoc
