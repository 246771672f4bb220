#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>


namespace marvoc {
namespace {

constexpr std::string_view kShowCursor = "\x1b[?25h";

// A pseudo-terminal that a child process takes as its keyboard and screen; the test keeps both
// ends, so it can read what the child wrote and the modes it left.
class TerminalSessionOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(::tcgetattr(slave_, &found_), 0);
  }
  void TearDown() override {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  // Forks a child that begins a terminal session on the pty and then runs `body`. The child
  // has a process group of its own, which keeps it from being orphaned (orphans do not stop).
  pid_t StartChild(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      BeginTerminalSession(TerminalSessionSetup{slave_, slave_});
      body();
      ::_exit(0);
    }
    return pid;
  }
  // The child's wait status once it has ended or stopped.
  int WaitChild(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    return status;
  }
  int RunChild(const std::function<void()>& body) { return WaitChild(StartChild(body)); }

  bool ModesAsFound() {
    termios now{};
    if (::tcgetattr(slave_, &now) != 0) return false;
    return now.c_iflag == found_.c_iflag && now.c_oflag == found_.c_oflag &&
           now.c_cflag == found_.c_cflag && now.c_lflag == found_.c_lflag;
  }

  // What the child wrote to the terminal so far.
  std::string Output() {
    std::string out;
    char buffer[256];
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  int master_ = -1;
  int slave_ = -1;
  termios found_{};
};

bool HasDefaultAction(int signal_number) {
  struct sigaction action {};
  ::sigaction(signal_number, nullptr, &action);
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

TEST_F(TerminalSessionOnPty, EverySignalThatEndsTheProcessPutsTheTerminalBackFirst) {
  // Without a restore the child leaves the terminal raw: the check below can see a restore.
  EXPECT_TRUE(WIFEXITED(RunChild([] {})));
  EXPECT_FALSE(ModesAsFound());
  ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &found_), 0);

  const int signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,   SIGTRAP,  SIGABRT, SIGBUS,
                         SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2,  SIGPIPE,  SIGALRM, SIGTERM,
                         SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGSTKFLT,
                         SIGPWR,  SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  for (int s : signals) {
    // A fault signal a sanitizer already handles stays the sanitizer's.
    if (!HasDefaultAction(s)) continue;
    const int status = RunChild([s] { ::raise(s); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << s << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), s);
    EXPECT_TRUE(ModesAsFound()) << "signal " << s;
    EXPECT_NE(Output().find(kShowCursor), std::string::npos) << "signal " << s;
    ::tcsetattr(slave_, TCSANOW, &found_);
  }
}

// Stopped from outside: the terminal is put back and the process stops by the same signal; on
// continuing, a full redraw is called for and a key wait is woken.
TEST_F(TerminalSessionOnPty, StopPutsTheTerminalBackAndContinueAsksForARedraw) {
  for (int s : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    const pid_t pid = StartChild([s] {
      const std::uint64_t before = TerminalResizeCount();
      ::raise(s);
      pollfd wake{TerminalResizeWakeFd(), POLLIN, 0};
      if (TerminalResizeCount() == before) ::_exit(2);
      if (::poll(&wake, 1, 0) != 1) ::_exit(3);
    });
    const int stopped = WaitChild(pid);
    ASSERT_TRUE(WIFSTOPPED(stopped)) << "signal " << s << ": status " << stopped;
    EXPECT_EQ(WSTOPSIG(stopped), s);
    EXPECT_TRUE(ModesAsFound()) << "signal " << s;
    EXPECT_NE(Output().find(kShowCursor), std::string::npos) << "signal " << s;
    ::kill(pid, SIGCONT);
    const int ended = WaitChild(pid);
    ASSERT_TRUE(WIFEXITED(ended)) << "signal " << s << ": status " << ended;
    EXPECT_EQ(WEXITSTATUS(ended), 0) << "signal " << s;
  }
}

}  // namespace
}  // namespace marvoc
