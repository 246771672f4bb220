#pragma once
// What the one-core rate programs of the benches share: a clock, pinning the process to the
// first core it may use, and the NUL-separated list of paths the bench scripts hand over.

#include <sched.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace marvoc::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Runs the calling process on the first core of those it may use, so that a rate is one core's.
inline void PinToOneCore() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ::sched_setaffinity(0, sizeof one, &one);
    return;
  }
}

// The non-empty paths of a file that holds them separated by NUL bytes (find -print0).
inline std::vector<std::string> ReadPathList(const char* list_path) {
  std::ifstream list_file(list_path, std::ios::binary);
  const std::string list((std::istreambuf_iterator<char>(list_file)),
                         std::istreambuf_iterator<char>());
  std::vector<std::string> paths;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find('\0', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) paths.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return paths;
}

}  // namespace marvoc::bench
