/*
 * Checks how a channel opened for input is cut into lines and which errors a read raises. Contents
 * go into an in-memory file system, and LinesOf opens a channel on them and calls ReadLine until
 * it raises, so a table row compares a whole file with its full list of lines. The other tests
 * open channels themselves where one call and what it leaves behind matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_system/memory_file_system.h"
#include "files/expect_run_time_error.h"
#include "files/file_channels.h"

namespace marvoc {
namespace {

// Every line ReadLine delivers from the contents, until "Input past end of file".
std::vector<std::string> LinesOf(const std::string& contents) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\T.TXT", contents);
  FileChannels channels(fs);
  channels.OpenChannel("T.TXT", 2, ChannelMode::kInput);
  std::vector<std::string> lines;
  for (;;) {
    // A fresh marker each round shows whether the failing call wrote to line before it raised.
    std::string line = "unchanged";
    const int error = RunTimeErrorOf([&] { channels.ReadLine(2, line); });
    if (error != 0) {
      EXPECT_EQ(error, error::kInputPastEndOfFile);
      EXPECT_EQ(line, "unchanged");
      return lines;
    }
    lines.push_back(line);
    // Stops a reader that never reports the end of the file. No row expects more than two lines,
    // so the cap cannot hide a wrong result.
    if (lines.size() > 10) return lines;
  }
}

TEST(ReadLine, LineEndRules) {
  using std::string;
  struct Case {
    string contents;
    std::vector<string> lines;
  };
  // CR ends a line and takes a following LF with it, while an LF alone is data. 0x1A ends the
  // file. Literals with a NUL need an explicit length, and those with \x1a are split so that the
  // escape does not take the next letter as a hex digit.
  const Case cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB", {"A", "B"}},
      {"A\nB\r\n", {"A\nB"}},
      {"A\n\rB\r\n", {"A\n\rB"}},
      {"A\n\r\rB", {"A\n\r", "B"}},  // only the CR right after the LF is kept
      {string("A\x1a" "B\r\n"), {"A"}},
      {string("A\0B\r\n", 5), {"AB"}},
      {string("A\n\0\rB", 5), {"A\n", "B"}},  // a dropped NUL breaks the LF CR pair
      {"\r\n\r\n", {"", ""}},
      {"\r\r", {"", ""}},
      {"\n\n", {"\n\n"}},
      {"", {}},
      {"\x1a" "A\r\n", {}},
      {"A\r", {"A"}},
      {"A\r\x1a" "B", {"A"}},
      {"partial", {"partial"}},
      {"  \"quoted, text\"  \r\n", {"  \"quoted, text\"  "}},
      {"tab\there\x01\xff\r\n", {"tab\there\x01\xff"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.contents), c.lines) << c.contents;
}

TEST(ReadLine, LinesAcrossReadChunksAndTheLengthLimit) {
  const std::string longest(kMaxLineLength, 'x');
  EXPECT_EQ(LinesOf(longest + "\r\nB"), (std::vector<std::string>{longest, "B"}));

  // One character over the limit raises an error rather than delivering a shortened line.
  MemoryFileSystem fs;
  fs.AddFile("C:\\T.TXT", longest + "y\r\nB\r\n");
  FileChannels channels(fs);
  channels.OpenChannel("T.TXT", 2, ChannelMode::kInput);
  std::string line = "unchanged";
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadLine(2, line); }), error::kIllegalFunctionCall);
  EXPECT_EQ(line, "unchanged");
}

TEST(ReadLine, ChannelAndModeErrors) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\T.TXT", "A\r\n");
  FileChannels channels(fs);
  channels.OpenChannel("T.TXT", 1, ChannelMode::kBinary);
  channels.OpenChannel("T.TXT", 2, ChannelMode::kInput);
  std::string line;
  std::uint8_t byte[1];
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadLine(1, line); }), error::kBadFileMode);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadBinary(2, byte); }), error::kBadFileMode);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadLine(3, line); }), error::kBadFileNameOrNumber);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadLine(0, line); }), error::kBadFileNameOrNumber);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadLine(256, line); }), error::kBadFileNameOrNumber);
  // A fault must not move the position: after three failed reads the next call still delivers "A".
  fs.FailNext(FsOperation::kReadAt, FsOutcome::kSharingViolation);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadLine(2, line); }), error::kPermissionDenied);
  fs.FailNext(FsOperation::kReadAt, FsOutcome::kDiskFailure);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadLine(2, line); }), error::kDeviceIoError);
  fs.FailNext(FsOperation::kReadAt, FsOutcome::kAccessDenied);
  EXPECT_EQ(RunTimeErrorOf([&] { channels.ReadLine(2, line); }), error::kPathFileAccessError);
  channels.ReadLine(2, line);
  EXPECT_EQ(line, "A");
}

}  // namespace
}  // namespace marvoc
