#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "terminal/pseudo_terminal.h"

namespace marvoc {
namespace {

constexpr std::string_view kShowCursor = "\x1b[?25h";

// A pseudo-terminal that a child process takes as its keyboard and screen; the test keeps both
// ends, so it can read what the child wrote and the modes it left.
class TerminalSessionOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    pty_.Open();
    master_ = pty_.master;
    slave_ = pty_.terminal;
    ASSERT_EQ(::tcgetattr(slave_, &found_), 0);
  }
  void TearDown() override { pty_.Close(); }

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
  std::string Output() { return pty_.Written(); }

  PseudoTerminal pty_;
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

  const int signals[] = {SIGHUP,  SIGINT,   SIGQUIT,      SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                         SIGFPE,  SIGUSR1,  SIGSEGV,      SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                         SIGXCPU, SIGXFSZ,  SIGVTALRM,    SIGPROF, SIGIO,   SIGSYS,  SIGSTKFLT,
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
// continuing, the run's modes come back, a full redraw is called for and a key wait is woken.
TEST_F(TerminalSessionOnPty, StopPutsTheTerminalBackAndContinueTakesItAgain) {
  for (int s : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    const pid_t pid = StartChild([s] {
      const std::uint64_t before = TerminalResizeCount();
      ::raise(s);
      pollfd wake{TerminalResizeWakeFd(), POLLIN, 0};
      if (TerminalResizeCount() == before) ::_exit(2);
      if (::poll(&wake, 1, 0) != 1) ::_exit(3);
      if (!TerminalIsHeld()) ::_exit(4);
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
    // The child ends without a restore: raw modes show that the continue took them again.
    EXPECT_FALSE(ModesAsFound()) << "signal " << s;
    ::tcsetattr(slave_, TCSANOW, &found_);
  }
}

// The job control of a shell, played by a child that leads a session with the pty as its
// controlling terminal, running the session in a job of its own: stopped, continued in the
// background (bg), then brought to the foreground (fg). In the background the terminal is left
// to the shell (its modes, no redraw asked for); fg asks for the redraw at once, waking a key
// wait, with the run's modes back. Each step that goes wrong ends the shell with its own
// status.
TEST_F(TerminalSessionOnPty, ContinuedInTheBackgroundItWaitsForTheForeground) {
  const pid_t shell = ::fork();
  if (shell == 0) {
    if (::setsid() < 0 || ::ioctl(slave_, TIOCSCTTY, 0) != 0) ::_exit(10);
    ::signal(SIGTTOU, SIG_IGN);  // as a shell does, to hand the terminal to and fro
    int line[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0) ::_exit(11);
    const pid_t job = ::fork();
    if (job == 0) {
      ::signal(SIGTTOU, SIG_DFL);
      ::setpgid(0, 0);
      // Held, so that taking the terminal from the background does not stop the job.
      sigset_t ttou;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
      ::tcsetpgrp(slave_, ::getpgrp());
      ::sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
      BeginTerminalSession(TerminalSessionSetup{slave_, slave_});
      const std::uint64_t before = TerminalResizeCount();
      ::raise(SIGTSTP);
      const char in_background = TerminalResizeCount() == before && !TerminalIsHeld() ? 'b' : 'x';
      if (::write(line[1], &in_background, 1) != 1) ::_exit(2);
      pollfd wake{TerminalResizeWakeFd(), POLLIN, 0};
      int woken = 0;
      while ((woken = ::poll(&wake, 1, 10'000)) < 0 && errno == EINTR) {
      }
      const char in_foreground =
          woken == 1 && TerminalResizeCount() > before && TerminalIsHeld() ? 'f' : 'x';
      char done = 0;
      if (::write(line[1], &in_foreground, 1) != 1 || ::read(line[1], &done, 1) != 1) ::_exit(3);
      RestoreTerminalSession();
      ::_exit(0);
    }
    ::setpgid(job, job);
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job || !WIFSTOPPED(status)) ::_exit(12);
    ::tcsetpgrp(slave_, ::getpgrp());
    if (!ModesAsFound()) ::_exit(13);
    ::kill(job, SIGCONT);  // bg
    char reply = 0;
    if (::read(line[0], &reply, 1) != 1 || reply != 'b') ::_exit(14);
    if (!ModesAsFound()) ::_exit(15);
    ::tcsetpgrp(slave_, job);  // fg
    ::kill(job, SIGCONT);
    if (::read(line[0], &reply, 1) != 1 || reply != 'f') ::_exit(16);
    if (ModesAsFound()) ::_exit(17);
    const char done = 1;
    if (::write(line[0], &done, 1) != 1) ::_exit(18);
    if (::waitpid(job, &status, 0) != job || !WIFEXITED(status)) ::_exit(19);
    ::_exit(WEXITSTATUS(status));
  }
  const int status = WaitChild(shell);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ModesAsFound());
}

// A stop the kernel drops (the process group is orphaned: here the child leads a session of
// its own) does not stop the process; the terminal it put back is taken again all the same.
TEST_F(TerminalSessionOnPty, AStopThatIsDroppedLeavesTheTerminalTakenAgain) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setsid() < 0) ::_exit(2);
    BeginTerminalSession(TerminalSessionSetup{slave_, slave_});
    const std::uint64_t before = TerminalResizeCount();
    ::raise(SIGTSTP);
    if (!TerminalIsHeld()) ::_exit(3);
    if (TerminalResizeCount() == before) ::_exit(4);
    ::_exit(0);
  }
  const int status = WaitChild(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Output().find(kShowCursor), std::string::npos);
  EXPECT_FALSE(ModesAsFound());
}

// A handler found at start still gets its signal, with the terminal put back before it runs,
// and the run goes on with the terminal taken again when it returns; the restore puts that
// handler back. A signal ignored at start stays ignored throughout.
int g_found_handler_calls = 0;
bool g_found_handler_saw_modes_back = false;
termios g_found_modes{};
int g_found_fd = -1;

void FoundHandler(int) {
  ++g_found_handler_calls;
  termios now{};
  g_found_handler_saw_modes_back =
      ::tcgetattr(g_found_fd, &now) == 0 && now.c_lflag == g_found_modes.c_lflag;
}

TEST_F(TerminalSessionOnPty, HandlersFoundAtStartAreChainedToAndPutBack) {
  g_found_fd = slave_;
  g_found_modes = found_;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    struct sigaction found {};
    found.sa_handler = FoundHandler;
    sigemptyset(&found.sa_mask);
    ::sigaction(SIGUSR1, &found, nullptr);
    ::signal(SIGTERM, SIG_IGN);
    BeginTerminalSession(TerminalSessionSetup{slave_, slave_});
    struct sigaction during {};
    ::sigaction(SIGTERM, nullptr, &during);
    if (during.sa_handler != SIG_IGN) ::_exit(2);
    ::raise(SIGTERM);
    ::raise(SIGUSR1);
    if (g_found_handler_calls != 1) ::_exit(3);
    if (!g_found_handler_saw_modes_back) ::_exit(4);
    termios now{};
    if (::tcgetattr(slave_, &now) != 0 || now.c_lflag == found_.c_lflag) ::_exit(5);
    RestoreTerminalSession();
    struct sigaction after {};
    ::sigaction(SIGUSR1, nullptr, &after);
    if ((after.sa_flags & SA_SIGINFO) != 0 || after.sa_handler != FoundHandler) ::_exit(6);
    ::sigaction(SIGTERM, nullptr, &after);
    if (after.sa_handler != SIG_IGN) ::_exit(7);
    ::_exit(0);
  }
  const int status = WaitChild(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ModesAsFound());
}

}  // namespace
}  // namespace marvoc
