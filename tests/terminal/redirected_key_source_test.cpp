/*
 * Feeds raw bytes through descriptors to RedirectedKeySource and checks the keys that come out, up
 * to the end-of-input key, which then repeats. The last test puts the source beneath a ConsoleIo,
 * where a break surfaces as ProgramEnd and the end of input as RunTimeError.
 */
#include "terminal/redirected_key_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "console/console_io.h"
#include "ports/string_sink.h"
#include "runtime/program_end.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

// A descriptor reading the given bytes (an unlinked temporary file).
int DescriptorWith(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  // The duplicate keeps the unlinked file alive after fclose, but shares its offset, which stands
  // at the end after the write; hence the seek back to 0.
  const int fd = ::dup(::fileno(file));
  std::fclose(file);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

TEST(RedirectedKeySource, TurnsBytesIntoKeysThenEndsForGood) {
  // The explicit length keeps the NUL byte in the string. CR LF makes one Enter and the lone LF
  // another, so 11 bytes give 10 keys.
  const int fd = DescriptorWith(std::string("ab\r\n\ncd\x03\0\x7f\xff", 11));
  RedirectedKeySource keys(fd);
  const std::vector<Key> expected = {
      CharacterKey('a'),           CharacterKey('b'), SpecialKey(KeyCode::kEnter),
      SpecialKey(KeyCode::kEnter), CharacterKey('c'), CharacterKey('d'),
      SpecialKey(KeyCode::kBreak), CharacterKey(0),   CharacterKey(127),
      CharacterKey(255),
  };
  for (const Key& key : expected) EXPECT_EQ(keys.ReadKey(), key);
  // Discarding after the end must not bring any key back.
  keys.DiscardTypeAhead();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keys.ReadKey(), SpecialKey(KeyCode::kEndOfInput));
  ::close(fd);
}

TEST(RedirectedKeySource, EmptyInputAndReadErrorsAreTheEnd) {
  const int empty = ::open("/dev/null", O_RDONLY);
  RedirectedKeySource from_null(empty);
  EXPECT_EQ(from_null.ReadKey(), SpecialKey(KeyCode::kEndOfInput));
  ::close(empty);
  RedirectedKeySource from_bad_descriptor(-1);
  EXPECT_EQ(from_bad_descriptor.ReadKey(), SpecialKey(KeyCode::kEndOfInput));
}

TEST(RedirectedKeySource, PipeEndsWhenTheWriterCloses) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Two bytes fit in the pipe's buffer, so this write needs no reader yet.
  ASSERT_EQ(::write(fds[1], "y\n", 2), 2);
  ::close(fds[1]);
  RedirectedKeySource keys(fds[0]);
  EXPECT_EQ(keys.ReadKey(), CharacterKey('y'));
  EXPECT_EQ(keys.ReadKey(), SpecialKey(KeyCode::kEnter));
  EXPECT_EQ(keys.ReadKey(), SpecialKey(KeyCode::kEndOfInput));
  ::close(fds[0]);
}

TEST(RedirectedKeySource, RandomBytesAndLongLinesThroughQuestionsNeverCrash) {
  std::mt19937 random(1234);
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes.push_back(static_cast<char>(random() & 0xFF));
  // One line far beyond the 255-character answer limit, then one of NULs only.
  bytes += std::string(100000, 'L') + "\r\n" + std::string(5000, '\0') + "\n";
  for (const bool redirected_output : {false, true}) {
    const int fd = DescriptorWith(bytes);
    RedirectedKeySource keys(fd);
    ScreenModel screen;
    NullDisplay display;
    StringSink sink;
    ConsoleIo io(
        ConsoleSetup{&screen, &display, &keys, redirected_output ? &sink : nullptr, false});
    io.ClearScreen();
    int answers = 0;
    int breaks = 0;
    // A break is counted and the questions go on; only the end of input leaves the loop.
    for (;;) {
      try {
        const std::string answer = io.AskText("");
        EXPECT_LE(answer.size(), 255u);
        ++answers;
      } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.kind, EndKind::kBreak);
        ++breaks;
      } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), error::kInputPastEndOfFile);
        break;
      }
    }
    EXPECT_GT(answers, 0);
    EXPECT_GT(breaks, 0);
    EXPECT_LE(screen.row(), 24);
    // Scrolling stays within rows 1 to 24, so row 25 is still blank.
    EXPECT_EQ(screen.RowBytes(25), std::string(80, ' '));
    ::close(fd);
  }
}

}  // namespace
}  // namespace marvoc
