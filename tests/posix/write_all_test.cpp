#include "posix/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace marvoc::posix {
namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read_end = ends[0];
    write_end = ends[1];
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
};

// Everything from `fd` until its end, read after `delay`.
std::string ReadLate(int fd, std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  std::string got;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return got;
    got.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 251);
  return bytes;
}

struct Delivery {
  int error;
  std::string got;
};

// WriteAll of `bytes` into the pipe while another thread reads it after `delay`.
Delivery WriteToLateReader(Pipe& pipe, const std::string& bytes, std::chrono::milliseconds delay) {
  std::string got;
  // The reader thread is born with the alarm blocked, so an alarm can only stop the writer.
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
  std::thread reader([&] { got = ReadLate(pipe.read_end, delay); });
  ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
  const int error = WriteAll(pipe.write_end, bytes);
  ::close(pipe.write_end);
  pipe.write_end = -1;
  reader.join();
  return {error, got};
}

TEST(PosixWriteAll, WaitsForASlowReaderOfANonBlockingPipe) {
  Pipe pipe;
  ASSERT_EQ(::fcntl(pipe.write_end, F_SETFL, O_NONBLOCK), 0);
  const std::string bytes = Pattern(1 << 20);  // sixteen times what the pipe holds
  const Delivery delivery = WriteToLateReader(pipe, bytes, std::chrono::milliseconds(300));
  EXPECT_EQ(delivery.error, 0);
  EXPECT_TRUE(delivery.got == bytes) << delivery.got.size() << " of " << bytes.size();
}

extern "C" void IgnoreAlarm(int) {}

TEST(PosixWriteAll, GoesOnAfterASignalInterruptsAWrite) {
  // A blocking pipe that is full: the write waits in the kernel, and the alarm interrupts it
  // (no SA_RESTART) again and again before the reader makes room.
  struct sigaction quiet {};
  quiet.sa_handler = IgnoreAlarm;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGALRM, &quiet, &before), 0);
  itimerval every{{0, 50'000}, {0, 50'000}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
  Pipe pipe;
  const std::string bytes = Pattern(256 * 1024);
  const Delivery delivery = WriteToLateReader(pipe, bytes, std::chrono::milliseconds(400));
  itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(delivery.error, 0);
  EXPECT_TRUE(delivery.got == bytes) << delivery.got.size() << " of " << bytes.size();
}

TEST(PosixWriteAll, ReportsTheErrorOfARealFailure) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
  {
    Pipe pipe;
    ::close(pipe.read_end);
    pipe.read_end = -1;
    EXPECT_EQ(WriteAll(pipe.write_end, "x"), EPIPE);
  }
  ::sigaction(SIGPIPE, &before, nullptr);

  Pipe closed;
  const int fd = closed.write_end;
  ::close(fd);
  closed.write_end = -1;
  EXPECT_EQ(WriteAll(fd, "x"), EBADF);

  const int full = ::open("/dev/full", O_WRONLY);
  if (full >= 0) {
    EXPECT_EQ(WriteAll(full, "x"), ENOSPC);
    ::close(full);
  }
  EXPECT_EQ(WriteAll(-1, ""), 0) << "nothing to write is no write";
}

}  // namespace
}  // namespace marvoc::posix
