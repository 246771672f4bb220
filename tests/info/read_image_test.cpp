#include "info/read_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  tree.MakeDirectory("folder.nes");
  struct Case {
    std::string path;
    std::string error;
  };
  for (const Case& c : {
           Case{tree.Path("short.nes"),
                "not an iNES image: 5 bytes, shorter than the 16-byte header"},
           Case{tree.Path("empty.nes"),
                "not an iNES image: 0 bytes, shorter than the 16-byte header"},
           Case{tree.Path("magic.nes"), "not an iNES image"},
           Case{tree.Path("lower.nes"), "not an iNES image"},
           Case{tree.Path("missing.nes"), "not an iNES image: No such file or directory"},
           Case{tree.Path("folder.nes"), "not an iNES image: Is a directory"},
           Case{"/dev/null", "not an iNES image: not a regular file"},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Read(c.path).error, c.error);
  }
}

// A FIFO with no writer would block an open or a read for ever: it is refused at once.
TEST(ReadImage, FifoIsRefusedWithoutBlocking) {
  TempTree tree;
  ASSERT_EQ(mkfifo(tree.Path("pipe.nes").c_str(), 0600), 0);
  EXPECT_EQ(Read(tree.Path("pipe.nes")).error, "not an iNES image: not a regular file");
}

}  // namespace
}  // namespace marvoc::info
