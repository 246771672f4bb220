#include "posix/signal_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace marvoc::posix {
namespace {

// A child process with a watch whose actions report on a pipe: "E" before the end, "S" before
// a stop, "C" after a continue, "U" from the handler of a thread signal.
class WatchedChild : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    read_end_ = ends[0];
    write_end_ = ends[1];
  }
  void TearDown() override {
    ::close(read_end_);
    ::close(write_end_);
  }
  static void Say(int fd, char what) {
    ssize_t ignored = ::write(fd, &what, 1);
    (void)ignored;
  }
  static void Urgent(void* fd) { Say(*static_cast<int*>(fd), 'U'); }

  // Starts the child: it ignores `ignored` (0: none), makes the watch, says "W" and waits.
  pid_t Start(int ignored = 0) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);  // a group of its own, so that it is not orphaned and can stop
      if (ignored != 0) ::signal(ignored, SIG_IGN);
      const int fd = write_end_;
      static int urgent_fd;
      urgent_fd = fd;
      SignalWatch watch({[fd] { Say(fd, 'E'); }, [fd] { Say(fd, 'S'); }, [fd] { Say(fd, 'C'); },
                         Urgent, &urgent_fd});
      Say(fd, watch.Watching() ? 'W' : 'N');
      for (int i = 0; i < 500; ++i) ::usleep(20'000);  // killed before the end
      ::_exit(0);
    }
    EXPECT_EQ(Heard(), "W");
    return pid;
  }
  // What the child said within a moment.
  std::string Heard() {
    std::string got;
    pollfd readable{read_end_, POLLIN, 0};
    while (::poll(&readable, 1, got.empty() ? 500 : 100) > 0) {
      char c;
      if (::read(read_end_, &c, 1) != 1) break;
      got += c;
    }
    return got;
  }
  int Wait(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    return status;
  }

  int read_end_ = -1;
  int write_end_ = -1;
};

TEST_F(WatchedChild, AnEndSignalRunsTheActionThenEndsTheProcessAsTheSignalWould) {
  struct Case {
    int signal_number;
    const char* heard;  // "E" from the watch's thread, "U" from the handler of a thread signal
  };
  // (Not the faults: a sanitizer build has handlers of its own for them, which stay.)
  for (const Case& c :
       {Case{SIGTERM, "E"}, Case{SIGINT, "E"}, Case{SIGHUP, "E"}, Case{SIGUSR1, "E"},
        Case{SIGRTMIN, "E"}, Case{SIGPIPE, "U"}, Case{SIGXFSZ, "U"}, Case{SIGABRT, "U"}}) {
    SCOPED_TRACE(c.signal_number);
    const pid_t pid = Start();
    ::kill(pid, c.signal_number);
    EXPECT_EQ(Heard(), c.heard);
    const int status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
  }
}

TEST_F(WatchedChild, AStopRunsTheActionBeforeAndTheContinueAfter) {
  const pid_t pid = Start();
  ::kill(pid, SIGTSTP);
  EXPECT_EQ(Heard(), "S");
  EXPECT_TRUE(WIFSTOPPED(Wait(pid)));
  ::kill(pid, SIGCONT);
  EXPECT_EQ(Heard(), "C");
  ::kill(pid, SIGKILL);
  Wait(pid);
}

TEST_F(WatchedChild, ASignalIgnoredAtStartStaysIgnored) {
  const pid_t pid = Start(SIGHUP);
  ::kill(pid, SIGHUP);
  EXPECT_EQ(Heard(), "");
  ::kill(pid, SIGTERM);
  EXPECT_EQ(Heard(), "E");
  EXPECT_EQ(WTERMSIG(Wait(pid)), SIGTERM);
}

}  // namespace
}  // namespace marvoc::posix
