#include "linux_fs/change_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "linux_fs/signal_chain.h"

namespace marvoc {
namespace {

std::atomic<std::uint64_t> events{0};
std::atomic<int> queue_fd{-1};  // the process's one inotify instance, -1 until made
struct sigaction previous_action {};
std::mutex watches_mutex;  // never taken by the handler
std::map<int, int> watch_users;  // watch descriptor -> readers using it (one per inode)

void OnSigio(int signal_number, siginfo_t* info, void* context) {
  const int fd = queue_fd.load(std::memory_order_relaxed);
  if (info->si_code > 0 && fd >= 0 && info->si_fd == fd) {
    events.fetch_add(1, std::memory_order_release);
    return;
  }
  // Not ours: to the handler from before, which ends the process in its own way...
  if (CallPreviousAction(previous_action, signal_number, info, context)) return;
  if ((previous_action.sa_flags & SA_SIGINFO) == 0 && previous_action.sa_handler == SIG_IGN) {
    return;
  }
  // ...or the default action, as if this handler had never been there.
  RestoreDefaultAction(signal_number);
  raise(signal_number);
}

// The inotify instance, made on first use: the handler goes in before the kernel may signal.
int QueueFd() {
  static const int fd = [] {
    const int made = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (made < 0) return -1;
    struct sigaction action {};
    action.sa_sigaction = OnSigio;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    queue_fd.store(made);
    if (sigaction(SIGIO, &action, &previous_action) != 0 ||
        fcntl(made, F_SETSIG, SIGIO) != 0 || fcntl(made, F_SETOWN, getpid()) != 0 ||
        fcntl(made, F_SETFL, fcntl(made, F_GETFL) | O_ASYNC) != 0) {
      queue_fd.store(-1);
      close(made);
      return -1;
    }
    return made;
  }();
  return fd;
}

}  // namespace

ChangeWatch::ChangeWatch(int fd) {
  const int queue = QueueFd();
  if (queue < 0) return;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::lock_guard<std::mutex> lock(watches_mutex);
  const int watch = inotify_add_watch(queue, path.c_str(), IN_MODIFY);
  if (watch < 0) return;
  ++watch_users[watch];
  watch_ = watch;
}

ChangeWatch::~ChangeWatch() {
  if (watch_ < 0) return;
  std::lock_guard<std::mutex> lock(watches_mutex);
  if (--watch_users[watch_] == 0) {
    watch_users.erase(watch_);
    inotify_rm_watch(QueueFd(), watch_);
  }
}

std::uint64_t ChangeWatch::Stamp() {
  const std::uint64_t count = events.load(std::memory_order_acquire);
  if (watch_ >= 0) {
    alignas(inotify_event) char drained[4096];
    for (;;) {
      const ssize_t n = read(QueueFd(), drained, sizeof drained);
      if (n > 0 || (n < 0 && errno == EINTR)) continue;
      break;  // empty (EAGAIN)
    }
  }
  return count;
}

const std::atomic<std::uint64_t>* ChangeWatch::counter() const {
  return watch_ >= 0 ? &events : nullptr;
}

bool ChangeWatch::UnchangedSince(std::uint64_t stamp) const {
  return watch_ >= 0 && events.load(std::memory_order_acquire) == stamp;
}

}  // namespace marvoc
