/*
 * Pins the message text for run-time error numbers and what the exceptions that stop a run carry.
 * A raised error takes its address from the last marked statement, so the mark has to come before
 * the raise. Ends and breaks travel as a separate exception, told apart by kind and exit status.
 */
#include "runtime/run_time_error.h"

#include <gtest/gtest.h>

#include "runtime/fault_address.h"
#include "runtime/program_end.h"

namespace marvoc {
namespace {

TEST(RunTimeErrorMessage, KnownAndUnknownNumbers) {
  struct Case {
    int number;
    const char* message;
  };
  // 1, 6 and 254 have no text of their own and fall back to the one 255 has.
  const Case cases[] = {
      {5, "Illegal function call"},   {7, "Out of memory"},
      {14, "Out of string space"},    {24, "Device timeout"},
      {25, "Device fault"},           {27, "Out of paper"},
      {52, "Bad file name or number"}, {53, "File not found"},
      {54, "Bad file mode"},          {55, "File already open"},
      {57, "Device I/O error"},       {62, "Input past end of file"},
      {64, "Bad file name"},          {67, "Too many files"},
      {68, "Device unavailable"},     {70, "Permission denied"},
      {71, "Disk not ready"},         {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"},
      {255, "Unprintable error"},     {1, "Unprintable error"},
      {6, "Unprintable error"},       {254, "Unprintable error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTimeErrorMessage(c.number), c.message) << c.number;
  }
}

TEST(RaiseRunTimeError, CarriesNumberAndMarkedStatement) {
  MarkStatement();
  const FaultAddress marked = CurrentFaultAddress();
  try {
    RaiseRunTimeError(error::kPathNotFound);
    FAIL() << "did not throw";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), 76);
    EXPECT_EQ(e.address(), marked);
    EXPECT_NE(e.address().offset, 0);
  }
}

TEST(FaultAddress, SameSiteSameAddressOtherLineOtherOffset) {
  // A default argument is evaluated where the call is written, so the two calls below yield their
  // own lines: same file and segment, different offsets.
  auto here = [](std::source_location at = std::source_location::current()) { return at; };
  const auto a = FaultAddressOf(here());
  const auto b = FaultAddressOf(here());
  EXPECT_EQ(a.segment, b.segment);
  EXPECT_NE(a.offset, b.offset);
}

TEST(ProgramEnd, EndsThrowTheirKindAndStatus) {
  try {
    EndProgram(kExitRefused);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, EndKind::kNormal);
    EXPECT_EQ(end.exit_status, 1);
  }
  try {
    BreakProgram();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, EndKind::kBreak);
    // 128 plus 2, as shells report a process ended by SIGINT.
    EXPECT_EQ(end.exit_status, 130);
  }
}

}  // namespace
}  // namespace marvoc
