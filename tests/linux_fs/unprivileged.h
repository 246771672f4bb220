#pragma once
// Runs a piece of a test as a user without privileges, so that permission checks really apply
// even when the tests run as root (as they do in CI): as root the body runs in a child process
// that drops to the unprivileged user 65534 ("nobody") first; otherwise it runs right here.
// The body reports what it saw as text, which comes back to the test.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace marvoc {

inline constexpr uid_t kUnprivilegedId = 65534;

// The body's text, or nullopt when the child could not drop its privileges or did not finish.
inline std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
  if (geteuid() != 0) return body();
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(ends[0]);
    if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 ||
        setuid(kUnprivilegedId) != 0 || geteuid() == 0) {
      _exit(2);
    }
    const std::string seen = body();
    const bool written =
        write(ends[1], seen.data(), seen.size()) == static_cast<ssize_t>(seen.size());
    _exit(written ? 0 : 3);
  }
  close(ends[1]);
  std::string seen;
  char buffer[256];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  close(ends[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return seen;
}

}  // namespace marvoc
