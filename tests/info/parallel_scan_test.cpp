#include "info/parallel_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "info/image_bytes.h"
#include "linux_fs/temp_tree.h"

namespace marvoc::info {
namespace {

using testing::Header;
using testing::Image;

// Images of very different sizes, so workers finish out of order; every tenth one broken.
void WriteCollection(const TempTree& tree, int count) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "set%d/%04d.nes", i % 3, i);
    if (i % 10 == 7) {
      tree.Write(name, "broken");
    } else {
      tree.Write(name, Image(Header({1, 0}), (i % 5 == 0 ? 300000 : 100) + i, i));
    }
  }
}

TEST(ParallelScan, ReportsComeInWalkOrderWhateverFinishesFirst) {
  TempTree tree;
  WriteCollection(tree, 120);
  std::vector<std::string> expected;
  {
    PathWalk walk({tree.root()});
    while (std::optional<WalkItem> item = walk.Next()) expected.push_back(item->path);
  }
  ASSERT_EQ(expected.size(), 120u);
  for (const std::size_t window : {1ul, 3ul, 64ul}) {
    SCOPED_TRACE(window);
    PathWalk walk({tree.root()});
    std::vector<std::string> delivered;
    int broken = 0;
    const bool finished = RunParallelScan(
        walk, ScanSettings{.threads = 6, .window = window, .buffer_size = 4096, .progress = {}},
        [&](ImageReport& report) {
          delivered.push_back(report.path);
          if (!report.ok()) ++broken;
          return true;
        });
    EXPECT_TRUE(finished);
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(broken, 12);
  }
}

TEST(ParallelScan, StopsWhenDeliveryFails) {
  TempTree tree;
  WriteCollection(tree, 40);
  PathWalk walk({tree.root()});
  int delivered = 0;
  const bool finished = RunParallelScan(
      walk, ScanSettings{.threads = 4, .window = 8, .buffer_size = 4096, .progress = {}},
      [&](ImageReport&) { return ++delivered < 5; });
  EXPECT_FALSE(finished);
  EXPECT_EQ(delivered, 5);
}

}  // namespace
}  // namespace marvoc::info
