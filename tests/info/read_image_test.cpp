#include "info/read_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "info/image_bytes.h"
#include "linux_fs/temp_tree.h"

namespace marvoc::info {
namespace {

using testing::Header;
using testing::Image;

ImageReport Read(const std::string& path, std::size_t buffer_size = 4096) {
  std::vector<std::uint8_t> buffer(buffer_size);
  return ReadImage(path, buffer);
}

TEST(ReadImage, AnImageWithATrainerAndATail) {
  TempTree tree;
  tree.Write("game.nes", Image(Header({1, 1, 0x04}), 512 + 16384 + 8192 + 5));
  for (const std::size_t buffer : {16ul, 17ul, 4096ul, 1ul << 20}) {
    SCOPED_TRACE(buffer);
    const ImageReport report = Read(tree.Path("game.nes"), buffer);
    ASSERT_TRUE(report.ok()) << report.error;
    EXPECT_EQ(report.file_size, 16u + 512 + 16384 + 8192 + 5);
    EXPECT_EQ(report.facts.format, HeaderFormat::kInes);
    EXPECT_TRUE(report.facts.trainer);
    EXPECT_EQ(report.facts.declared_size, report.file_size - 5);
    EXPECT_TRUE(report.digests.chr.has_value());
  }
}

TEST(ReadImage, RefusalsSayWhy) {
  TempTree tree;
  tree.Write("short.nes", "NES\x1a\x01");
  tree.Write("magic.nes", std::string("NES\0", 4) + std::string(40000, 'x'));
  tree.Write("lower.nes", "nes\x1a" + std::string(40000, 'x'));
  tree.Write("empty.nes", "");
  tree.Write("locked.nes", Image(Header({1, 0}), 16384));
  ASSERT_EQ(chmod(tree.Path("locked.nes").c_str(), 0), 0);
  tree.MakeDirectory("folder.nes");
  ASSERT_EQ(symlink("nowhere.nes", tree.Path("dangling.nes").c_str()), 0);
  struct Case {
    std::string path;
    std::string error;
  };
  for (const Case& c : {
           Case{tree.Path("short.nes"),
                "not an iNES image: 5 bytes, shorter than the 16-byte header"},
           Case{tree.Path("empty.nes"),
                "not an iNES image: 0 bytes, shorter than the 16-byte header"},
           Case{tree.Path("magic.nes"), "not an iNES image: starts with 4e 45 53 00"},
           Case{tree.Path("lower.nes"), "not an iNES image: starts with 6e 65 73 1a"},
           Case{tree.Path("missing.nes"), "no such file"},
           Case{tree.Path("dangling.nes"), "dangling symbolic link: its target does not exist"},
           Case{tree.Path("folder.nes"), "is a directory"},
           Case{"/dev/null", "is a character device, not a regular file"},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Read(c.path).error, c.error);
  }
  // Root reads any file: the refusal shows only for another user.
  if (geteuid() != 0) {
    EXPECT_EQ(Read(tree.Path("locked.nes")).error, "cannot be read: permission denied");
  }
}

// What the walk already knows of a file is refused without an open.
TEST(ReadImage, AKnownTypeIsRefusedUnopened) {
  ReadOptions options;
  options.known_type = FileType::kFifo;
  std::vector<std::uint8_t> buffer(4096);
  EXPECT_EQ(ReadImage("/nonexistent/pipe.nes", buffer, options).error,
            "is a FIFO, not a regular file");
}

// --md5 and --sha256 digests come only when asked, of the whole file and of the data after
// the header.
TEST(ReadImage, ExtraDigestsOnlyWhenAsked) {
  TempTree tree;
  tree.Write("game.nes", Image(Header({1, 0}), 16384));
  std::vector<std::uint8_t> buffer(4096);
  const ImageReport plain = ReadImage(tree.Path("game.nes"), buffer);
  EXPECT_FALSE(plain.digests.md5 || plain.digests.data_md5 || plain.digests.sha256 ||
               plain.digests.data_sha256);
  const ImageReport both =
      ReadImage(tree.Path("game.nes"), buffer, ReadOptions{ExtraDigests{true, true}, {}});
  EXPECT_TRUE(both.digests.md5 && both.digests.data_md5 && both.digests.sha256 &&
              both.digests.data_sha256);
}

// A FIFO with no writer would block an open or a read for ever: it is refused at once.
TEST(ReadImage, FifoIsRefusedWithoutBlocking) {
  TempTree tree;
  ASSERT_EQ(mkfifo(tree.Path("pipe.nes").c_str(), 0600), 0);
  EXPECT_EQ(Read(tree.Path("pipe.nes")).error, "is a FIFO, not a regular file");
}

}  // namespace
}  // namespace marvoc::info
