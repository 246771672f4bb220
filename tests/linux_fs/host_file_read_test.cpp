// Reads through HostFileSystem see the file as it is at each call, whatever another handle did
// to it in between.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/file_channels.h"
#include "linux_fs/host_file_system.h"
#include "linux_fs/temp_tree.h"
#include "ports/visible_acts.h"

namespace marvoc {
namespace {

class HostFileRead : public ::testing::Test {
 protected:
  void Prepare(const std::string& content) {
    tree_.Write("GAME.NES", content);
    ASSERT_EQ(fs_.Open("C:\\GAME.NES", OpenAccess::kReadOnly, handle_), FsOutcome::kOk);
    other_ = open(tree_.Path("GAME.NES").c_str(), O_RDWR);
    ASSERT_GE(other_, 0);
  }
  void TearDown() override {
    if (other_ >= 0) close(other_);
    fs_.Close(handle_);
  }
  // Reads `size` bytes at `offset`; returns the bytes the file held there.
  std::string Read(std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> buffer(size, 0xEE);
    std::size_t got = 12345;
    EXPECT_EQ(fs_.ReadAt(handle_, offset, buffer, got), FsOutcome::kOk);
    EXPECT_LE(got, size);
    return std::string(buffer.begin(), buffer.begin() + std::min(got, size));
  }
  void Overwrite(off_t offset, const std::string& bytes) {
    ASSERT_EQ(pwrite(other_, bytes.data(), bytes.size(), offset),
              static_cast<ssize_t>(bytes.size()));
  }
  void Truncate(off_t size) { ASSERT_EQ(ftruncate(other_, size), 0); }

  TempTree tree_;
  HostFileSystem fs_{FakeEnvironment({}), tree_.root()};
  FileHandle handle_ = -1;
  int other_ = -1;
};

TEST_F(HostFileRead, GotCountsTheBytesTheFileHeldAtTheOffset) {
  Prepare("0123456789");
  EXPECT_EQ(Read(0, 4), "0123");
  EXPECT_EQ(Read(4, 1), "4");
  EXPECT_EQ(Read(8, 8), "89");
  EXPECT_EQ(Read(10, 1), "");
  EXPECT_EQ(Read(1000000, 4), "");
  std::size_t got = 7;
  EXPECT_EQ(fs_.ReadAt(handle_, 0, std::span<std::uint8_t>(), got), FsOutcome::kOk);
  EXPECT_EQ(got, 0u);
}

TEST_F(HostFileRead, ZeroBytesInsideTheFileAreData) {
  std::string content(3 * 4096 + 100, '\0');
  content[5] = 'x';
  Prepare(content);
  EXPECT_EQ(Read(0, 4), std::string(4, '\0'));
  EXPECT_EQ(Read(3 * 4096 + 50, 50), std::string(50, '\0'));
  EXPECT_EQ(Read(3 * 4096 + 50, 80), std::string(50, '\0'));
}

TEST_F(HostFileRead, ARewriteThroughAnotherHandleShowsAtTheNextRead) {
  Prepare(std::string(10000, 'a'));
  EXPECT_EQ(Read(5000, 3), "aaa");
  Overwrite(5000, "XYZ");
  EXPECT_EQ(Read(5000, 3), "XYZ");
  Overwrite(5001, std::string(1, '\0'));
  EXPECT_EQ(Read(5000, 3), std::string("X\0Z", 3));
}

TEST_F(HostFileRead, TruncationShowsAsTheEndOfTheFile) {
  Prepare(std::string(5 * 4096, 'b'));
  EXPECT_EQ(Read(9000, 1), "b");
  Truncate(5000);
  EXPECT_EQ(Read(4999, 1), "b");
  EXPECT_EQ(Read(5000, 1), "");              // zeroed tail of the page at the new end
  EXPECT_EQ(Read(6000, 1), "");
  EXPECT_EQ(Read(9000, 1), "");              // a page wholly past the end
  EXPECT_EQ(Read(4990, 100), std::string(10, 'b'));
  EXPECT_EQ(Read(4000, 8000), std::string(1000, 'b'));
  Truncate(0);
  EXPECT_EQ(Read(0, 1), "");
  EXPECT_EQ(Read(0, 16), "");
  // Written again after the truncation: the new bytes are read.
  Overwrite(0, "new");
  EXPECT_EQ(Read(0, 10), "new");
  Overwrite(12000, "far");
  EXPECT_EQ(Read(11999, 5), std::string("\0far", 4));
}

TEST_F(HostFileRead, GrowthPastTheSizeAtOpenIsSeen) {
  Prepare("0123456789");
  Overwrite(10, "abcdefghij");
  EXPECT_EQ(Read(15, 1), "f");
  EXPECT_EQ(Read(0, 30), "0123456789abcdefghij");
  EXPECT_EQ(Read(5, 10), "56789abcde");
}

TEST_F(HostFileRead, AFileEmptyAtOpenIsReadAsItGrows) {
  Prepare("");
  EXPECT_EQ(Read(0, 4), "");
  Overwrite(0, "grown");
  EXPECT_EQ(Read(0, 8), "grown");
}

TEST_F(HostFileRead, ReadingFromAnUnknownHandleFails) {
  Prepare("x");
  std::uint8_t byte;
  std::size_t got = 0;
  EXPECT_NE(fs_.ReadAt(handle_ + 100, 0, std::span(&byte, 1), got), FsOutcome::kOk);
  EXPECT_EQ(got, 0u);
}

// The whole path a cartridge takes: a Binary channel (opened read-write) over the host file
// system, with another program writing and truncating the file between reads, each change
// followed by a visible act of the program (as when it printed a line meanwhile).
TEST(HostBinaryChannel, EveryReadSeesTheFileAsItIsNow) {
  TempTree tree;
  tree.Write("GAME.NES", std::string(8192, 'a'));
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  FileChannels channels(fs);
  channels.OpenChannel("game.nes", 1, ChannelMode::kBinary);
  const int other = open(tree.Path("GAME.NES").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  std::string buffer(4, ' ');
  channels.ReadBinary(1, buffer);
  EXPECT_EQ(buffer, "aaaa");
  ASSERT_EQ(pwrite(other, "WXYZ", 4, 4), 4);
  NoteVisibleAct();
  channels.ReadBinary(1, buffer);
  EXPECT_EQ(buffer, "WXYZ");
  ASSERT_EQ(ftruncate(other, 10), 0);
  NoteVisibleAct();
  channels.ReadBinary(1, buffer);
  EXPECT_EQ(buffer, std::string("aa\0\0", 4));
  EXPECT_EQ(channels.Position(1), 10u);
  ASSERT_EQ(ftruncate(other, 0), 0);
  NoteVisibleAct();
  buffer = "    ";
  channels.ReadBinary(1, buffer);
  EXPECT_EQ(buffer, std::string(4, '\0'));
  EXPECT_EQ(channels.Position(1), 10u);
  close(other);
}

// The walk's one-byte reads, which mostly take the read-ahead: every change shows at the next
// read after a visible act, a zero byte counts as data exactly while the file holds it, and past
// the end the position stays where the file ends.
TEST(HostBinaryChannel, OneByteReadsSeeTheFileAsItIsNow) {
  TempTree tree;
  std::string content(3 * 4096, 'a');
  content[10] = '\0';
  tree.Write("GAME.NES", content);
  HostFileSystem fs(FakeEnvironment({}), tree.root());
  FileChannels channels(fs);
  channels.OpenChannel("game.nes", 1, ChannelMode::kBinary);
  const int other = open(tree.Path("GAME.NES").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  auto read = [&] {
    std::uint8_t byte = 0xEE;
    channels.ReadBinary(1, byte);
    return byte;
  };
  for (int i = 0; i < 10; ++i) ASSERT_EQ(read(), 'a');
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(channels.Position(1), 11u);
  ASSERT_EQ(pwrite(other, "Z", 1, 11), 1);
  NoteVisibleAct();
  EXPECT_EQ(read(), 'Z');

  ASSERT_EQ(ftruncate(other, 5000), 0);
  NoteVisibleAct();
  while (channels.Position(1) < 5000) ASSERT_EQ(read(), 'a') << channels.Position(1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read(), 0);
  EXPECT_EQ(channels.Position(1), 5000u);

  ASSERT_EQ(pwrite(other, "\0Q", 2, 5000), 2);
  NoteVisibleAct();
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(channels.Position(1), 5001u);
  EXPECT_EQ(read(), 'Q');
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(channels.Position(1), 5002u);

  ASSERT_EQ(ftruncate(other, 0), 0);
  NoteVisibleAct();
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(channels.Position(1), 5002u);
  ASSERT_EQ(ftruncate(other, 9000), 0);  // grown again, with zeros
  NoteVisibleAct();
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(channels.Position(1), 5003u);
  close(other);
}

}  // namespace
}  // namespace marvoc
