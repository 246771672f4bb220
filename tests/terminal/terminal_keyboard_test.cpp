#include "terminal/terminal_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

namespace marvoc {
namespace {

using std::chrono::milliseconds;

// A pause inside a sequence that a terminal or a slow link may well make, and one long after
// anybody would expect a lone Esc to have been taken.
constexpr milliseconds kShortGap{10};
constexpr milliseconds kLongGap{1000};

// A keyboard reading the far end of a pipe; a second thread types into it with pauses.
class PipeKeyboard : public ::testing::Test {
 protected:
  PipeKeyboard() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read_end_ = ends[0];
    write_end_ = ends[1];
  }
  ~PipeKeyboard() override {
    if (typist_.joinable()) typist_.join();
    ::close(read_end_);
    ::close(write_end_);
  }

  void Send(std::string_view bytes) const {
    ASSERT_EQ(::write(write_end_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Types `first`, then after `gap` types `second`, while the test reads keys.
  void TypeWithGap(std::string_view first, milliseconds gap, std::string_view second) {
    Send(first);
    typist_ = std::thread([this, gap, second] {
      std::this_thread::sleep_for(gap);
      Send(second);
    });
  }

  int read_end_ = -1;
  int write_end_ = -1;
  std::thread typist_;
};

TEST_F(PipeKeyboard, ASequenceSplitByAShortGapIsStillOneKey) {
  TerminalKeyboard keyboard(read_end_, nullptr);
  TypeWithGap("\x1b[", kShortGap, "Dx");
  ASSERT_EQ(keyboard.ReadKey(), SpecialKey(KeyCode::kLeft));
  EXPECT_EQ(keyboard.ReadKey(), CharacterKey('x'));
}

TEST_F(PipeKeyboard, ALoneEscIsEscOnceTheWaitRunsOut) {
  TerminalKeyboard keyboard(read_end_, nullptr);
  // Were the wait endless (or very long), Esc and the late "x" would make one key, Alt-X.
  TypeWithGap("\x1b", kLongGap, "x");
  ASSERT_EQ(keyboard.ReadKey(), SpecialKey(KeyCode::kEscape));
  EXPECT_EQ(keyboard.ReadKey(), CharacterKey('x'));
}

}  // namespace
}  // namespace marvoc
