#include "info/parallel_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    for (const std::size_t look_ahead : {1ul, 1000ul}) {
      SCOPED_TRACE(std::to_string(window) + " in flight, " + std::to_string(look_ahead) + " ahead");
      PathWalk walk({tree.root()});
      std::vector<std::string> delivered;
      int broken = 0;
      std::size_t most_found = 0;
      std::size_t last_done = 0;
      const ScanSettings settings{
          .threads = 6,
          .window = window,
          .look_ahead = look_ahead,
          .buffer_size = 4096,
          .progress =
              [&](const ScanProgress& progress) {
                EXPECT_GE(progress.done, last_done);
                EXPECT_LE(progress.done, progress.found);
                last_done = progress.done;
                most_found = std::max(most_found, progress.found);
              },
          .extra = {},
      };
      const bool finished = RunParallelScan(walk, settings, [&](ImageReport& report) {
        delivered.push_back(report.path);
        if (!report.ok()) ++broken;
        return true;
      });
      EXPECT_TRUE(finished);
      EXPECT_EQ(delivered, expected);
      EXPECT_EQ(broken, 12);
      // Walked ahead of the workers, the count found reaches the collection's size.
      if (look_ahead > expected.size()) {
        EXPECT_EQ(most_found, expected.size());
      }
    }
  }
}

TEST(ParallelScan, StopsWhenDeliveryFails) {
  TempTree tree;
  WriteCollection(tree, 40);
  PathWalk walk({tree.root()});
  int delivered = 0;
  const bool finished = RunParallelScan(walk,
                                        ScanSettings{.threads = 4,
                                                     .window = 8,
                                                     .look_ahead = 8,
                                                     .buffer_size = 4096,
                                                     .progress = {},
                                                     .extra = {}},
                                        [&](ImageReport&) { return ++delivered < 5; });
  EXPECT_FALSE(finished);
  EXPECT_EQ(delivered, 5);
}

#if defined(__SANITIZE_ADDRESS__)
#define MARVOC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARVOC_ASAN 1
#endif
#endif

TEST(ParallelScan, ABufferThatCannotBeHadIsAnErrorForEachFile) {
#ifdef MARVOC_ASAN
  GTEST_SKIP() << "the address sanitizer ends the test on an allocation it cannot make";
#endif
  TempTree tree;
  WriteCollection(tree, 12);
  PathWalk walk({tree.root()});
  std::vector<std::string> errors;
  const bool finished = RunParallelScan(walk,
                                        ScanSettings{.threads = 3,
                                                     .window = 4,
                                                     .look_ahead = 8,
                                                     .buffer_size = 1ul << 60,
                                                     .progress = {},
                                                     .extra = {}},
                                        [&](ImageReport& report) {
                                          errors.push_back(report.error);
                                          return true;
                                        });
  EXPECT_TRUE(finished);
  EXPECT_EQ(errors, std::vector<std::string>(12, "not enough memory to read it"));
}

}  // namespace
}  // namespace marvoc::info
