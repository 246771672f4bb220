// The channels' read-ahead: each channel's buffer holds its own file's bytes, is dropped by a
// close, and holds only until the next visible act, after which every change another program
// made is seen.
#include "files/read_ahead.h"

#include <gtest/gtest.h>

#include <string>

#include "file_system/memory_file_system.h"
#include "files/file_channels.h"
#include "ports/visible_acts.h"

namespace marvoc {
namespace {

class ReadAheadTest : public ::testing::Test {
 protected:
  std::uint8_t Byte(int channel) {
    std::uint8_t byte = 0xEE;
    channels_.ReadBinary(channel, byte);
    return byte;
  }
  std::string Bytes(int channel, std::size_t size) {
    std::string buffer(size, ' ');
    channels_.ReadBinary(channel, buffer);
    return buffer;
  }

  MemoryFileSystem fs_;
  FileChannels channels_{fs_};
};

TEST_F(ReadAheadTest, AChannelReadsOnlyItsOwnFile) {
  fs_.AddFile("C:\\A.BIN", "abcdef");
  fs_.AddFile("C:\\B.BIN", "uvwxyz");
  channels_.OpenChannel("A.BIN", 1, ChannelMode::kBinary);
  channels_.OpenChannel("B.BIN", 2, ChannelMode::kBinary);
  channels_.OpenChannel("A.BIN", 3, ChannelMode::kBinary);  // the same file again
  EXPECT_EQ(Byte(1), 'a');
  EXPECT_EQ(Byte(2), 'u');
  EXPECT_EQ(Byte(1), 'b');
  EXPECT_EQ(Bytes(2, 2), "vw");
  EXPECT_EQ(Byte(3), 'a');  // its own position
  EXPECT_EQ(Bytes(1, 3), "cde");
  EXPECT_EQ(Byte(2), 'x');
  EXPECT_EQ(Bytes(3, 8), std::string("bcdef\0\0\0", 8));
  EXPECT_EQ(Byte(1), 'f');
  EXPECT_EQ(Byte(2), 'y');
  EXPECT_EQ(Byte(1), 0);
  EXPECT_EQ(Byte(3), 0);
  EXPECT_EQ(Byte(2), 'z');
  EXPECT_EQ(channels_.Position(1), 6u);
  EXPECT_EQ(channels_.Position(2), 6u);
  EXPECT_EQ(channels_.Position(3), 6u);
}

TEST_F(ReadAheadTest, ReadsLargerThanTheBufferAndAcrossItsEnd) {
  std::string contents;
  for (std::size_t i = 0; i < 3 * ReadAhead::kCapacity; ++i) {
    contents += static_cast<char>('a' + i % 23);
  }
  fs_.AddFile("C:\\BIG.BIN", contents);
  channels_.OpenChannel("BIG.BIN", 1, ChannelMode::kBinary);
  std::string read = Bytes(1, 5);
  read += Bytes(1, ReadAhead::kCapacity + 7);  // larger than the buffer
  while (read.size() < ReadAhead::kCapacity * 2 + 3) read += static_cast<char>(Byte(1));
  read += Bytes(1, 16);  // across the end of the buffer filled last
  read += Bytes(1, contents.size() - read.size());
  EXPECT_EQ(read, contents);
  EXPECT_EQ(Bytes(1, 3), std::string(3, '\0'));
  EXPECT_EQ(channels_.Position(1), contents.size());
}

TEST_F(ReadAheadTest, CloseDropsTheBuffer) {
  fs_.AddFile("C:\\F.BIN", "abc");
  fs_.AddFile("C:\\G.BIN", "xyz");
  channels_.OpenChannel("F.BIN", 1, ChannelMode::kBinary);
  EXPECT_EQ(Byte(1), 'a');
  const int closed[] = {1};
  channels_.CloseChannels(closed);
  channels_.OpenChannel("G.BIN", 1, ChannelMode::kBinary);
  EXPECT_EQ(Byte(1), 'x');
  channels_.CloseChannels();
  fs_.SetContents("C:\\F.BIN", "ABC");
  const std::size_t reads = fs_.read_calls();
  channels_.OpenChannel("F.BIN", 1, ChannelMode::kBinary);
  EXPECT_EQ(Byte(1), 'A');
  EXPECT_EQ(fs_.read_calls(), reads + 1);
}

// Another program changes the file between two reads while the program makes a visible act
// (a write that blocks, say): the next read sees the change, through either kind of read.
TEST_F(ReadAheadTest, AChangeBeforeAVisibleActIsSeenByTheNextRead) {
  struct Case {
    const char* name;
    std::string before;
    int reads_before;  // one-byte reads before the change
    std::string after;
    std::string expected;    // the next three one-byte reads
    std::uint64_t position;  // then
  };
  const Case cases[] = {
      {"grow", "ab", 3, "abcd", std::string("cd\0", 3), 4},
      {"truncate", "abcd", 1, "a", std::string(3, '\0'), 1},
      {"truncate to nothing", "abcd", 2, "", std::string(3, '\0'), 2},
      {"in place", "abcd", 1, "aXYd", "XYd", 4},
      {"in place, a zero byte", "abcd", 1, std::string("a\0cd", 4), std::string("\0cd", 3), 4},
  };
  for (const bool one_byte : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (one_byte ? ", one-byte reads" : ", string reads"));
      MemoryFileSystem fs;
      FileChannels channels(fs);
      fs.AddFile("C:\\F.BIN", c.before);
      channels.OpenChannel("F.BIN", 1, ChannelMode::kBinary);
      auto read = [&] {
        std::uint8_t byte = 0xEE;
        if (one_byte) {
          channels.ReadBinary(1, byte);
        } else {
          channels.ReadBinary(1, std::span<std::uint8_t>(&byte, 1));
        }
        return static_cast<char>(byte);
      };
      for (int i = 0; i < c.reads_before; ++i) read();
      const std::size_t reads = fs.read_calls();
      read();  // within the same act: from the buffer, also past the end
      EXPECT_EQ(fs.read_calls(), reads);
      channels.CloseChannels();
      channels.OpenChannel("F.BIN", 1, ChannelMode::kBinary);
      for (int i = 0; i < c.reads_before; ++i) read();

      fs.SetContents("C:\\F.BIN", c.after);
      NoteVisibleAct();
      std::string got;
      for (int i = 0; i < 3; ++i) got += read();
      EXPECT_EQ(got, c.expected);
      EXPECT_EQ(channels.Position(1), c.position);
    }
  }
}

TEST_F(ReadAheadTest, AFileCutShortAndGrownAgainIsSeenAfterEachAct) {
  fs_.AddFile("C:\\F.BIN", "abcdef");
  channels_.OpenChannel("F.BIN", 1, ChannelMode::kBinary);
  EXPECT_EQ(Byte(1), 'a');
  fs_.SetContents("C:\\F.BIN", "a");
  NoteVisibleAct();
  EXPECT_EQ(Byte(1), 0);
  EXPECT_EQ(Byte(1), 0);
  fs_.SetContents("C:\\F.BIN", "aQR");
  NoteVisibleAct();
  EXPECT_EQ(Byte(1), 'Q');
  EXPECT_EQ(Bytes(1, 3), std::string("R\0\0", 3));
  EXPECT_EQ(channels_.Position(1), 3u);
}

TEST_F(ReadAheadTest, ATextLineAfterAVisibleActIsReadAfresh) {
  fs_.AddFile("C:\\T.TXT", "one\rtwo\r\nthree\r\n");
  channels_.OpenChannel("T.TXT", 2, ChannelMode::kInput);
  std::string line;
  channels_.ReadLine(2, line);
  EXPECT_EQ(line, "one");
  fs_.SetContents("C:\\T.TXT", "one\rTWO\r\nTHREE\r\n");
  NoteVisibleAct();
  channels_.ReadLine(2, line);
  EXPECT_EQ(line, "TWO");  // the byte after the CR, looked at already, read again too
  fs_.SetContents("C:\\T.TXT", "one\rTWO\r\nTH");
  NoteVisibleAct();
  channels_.ReadLine(2, line);
  EXPECT_EQ(line, "TH");
}

}  // namespace
}  // namespace marvoc
