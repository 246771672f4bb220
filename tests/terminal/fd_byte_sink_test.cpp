#include "terminal/fd_byte_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace marvoc {
namespace {

struct Pipe {
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (read_end >= 0) ::close(read_end);
    read_end = -1;
  }
  void CloseWrite() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
  // Everything until the write end is closed.
  std::string ReadAll() const {
    std::string all;
    char chunk[8192];
    ssize_t n;
    while ((n = ::read(read_end, chunk, sizeof chunk)) > 0) all.append(chunk, n);
    return all;
  }
  int read_end = -1;
  int write_end = -1;
};

TEST(FdByteSink, BuffersUntilFlushThenWritesInOrder) {
  Pipe pipe;
  FdByteSink sink(pipe.write_end, 16);
  sink.Write("abc");
  ::fcntl(pipe.read_end, F_SETFL, O_NONBLOCK);
  char probe;
  EXPECT_EQ(::read(pipe.read_end, &probe, 1), -1);  // still buffered
  sink.Write("defghijklmnopqrstu");                 // more than the buffer holds
  sink.Write("v");
  sink.Flush();
  ::fcntl(pipe.read_end, F_SETFL, 0);
  pipe.CloseWrite();
  EXPECT_EQ(pipe.ReadAll(), "abcdefghijklmnopqrstuv");
  EXPECT_FALSE(sink.failed());
}

// Short padded writes and plain writes mixed, with the room running out at every place in
// turn (capacities around the 16 bytes a short write copies): the bytes arrive in order, none
// of the padding among them.
TEST(FdByteSink, ShortWritesKeepOrderWhereverTheRoomEnds) {
  for (std::size_t capacity : {1, 5, 15, 16, 17, 23, 40}) {
    Pipe pipe;
    std::string expected;
    {
      FdByteSink sink(pipe.write_end, capacity);
      for (int i = 0; i < 30; ++i) {
        char padded[16];
        std::memset(padded, '#', sizeof padded);
        const std::size_t size = static_cast<std::size_t>(i % 17);
        for (std::size_t k = 0; k < size; ++k) padded[k] = static_cast<char>('a' + (i + k) % 26);
        sink.WriteShort(padded, size);
        expected.append(padded, size);
        const std::string plain(static_cast<std::size_t>(i % 3), static_cast<char>('0' + i % 10));
        sink.Write(plain);
        expected += plain;
      }
    }
    pipe.CloseWrite();
    EXPECT_EQ(pipe.ReadAll(), expected) << capacity;
  }
}

TEST(FdByteSink, LargeOutputThroughASlowNonBlockingPipe) {
  // Far more than a pipe holds: the writes come back partial or with EAGAIN and are retried.
  Pipe pipe;
  ::fcntl(pipe.write_end, F_SETFL, O_NONBLOCK);
  std::string expected;
  for (int i = 0; i < 200000; ++i) expected += std::to_string(i) + "\r\n";
  std::string received;
  std::thread reader([&] { received = pipe.ReadAll(); });
  {
    FdByteSink sink(pipe.write_end);
    for (std::size_t at = 0; at < expected.size(); at += 7) {
      sink.Write(std::string_view(expected).substr(at, 7));
    }
    sink.Write(std::string(300000, 'z'));
    expected += std::string(300000, 'z');
  }  // the destructor flushes
  pipe.CloseWrite();
  reader.join();
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST(FdByteSink, ClosedReaderDropsOutputWithoutFailingThePrint) {
  Pipe pipe;
  pipe.CloseRead();
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  FdByteSink sink(pipe.write_end, 8);
  sink.Write("0123456789");
  sink.Flush();
  EXPECT_TRUE(sink.failed());
  // A reader that went away is no failure of the run.
  EXPECT_EQ(sink.failure(), 0);
  sink.Write("more");
  sink.Flush();
  ::sigaction(SIGPIPE, &previous, nullptr);
}

// A descriptor that refuses writes for good says why, once, and drops the rest.
TEST(FdByteSink, RefusedWriteIsReportedWithItsError) {
  struct Case {
    const char* path;
    int flags;
    int error_number;
  };
  const Case cases[] = {
      {"/dev/full", O_WRONLY, ENOSPC},
      {"/dev/null", O_RDONLY, EBADF},  // a closed standard output is opened so (standard_streams.h)
  };
  for (const Case& c : cases) {
    const int fd = ::open(c.path, c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0) << c.path;
    {
      FdByteSink sink(fd, 8);
      sink.Write("abc");
      EXPECT_EQ(sink.failure(), 0) << c.path;  // still queued
      sink.Flush();
      EXPECT_EQ(sink.failure(), c.error_number) << c.path;
      sink.Write("0123456789");
      EXPECT_EQ(sink.failure(), c.error_number) << c.path;
    }
    ::close(fd);
  }
}

}  // namespace
}  // namespace marvoc
