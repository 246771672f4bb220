#pragma once
// Names what earlier runs that were killed left in the folders this run works in: each folder
// of an image the scan delivers is looked through once for the writer's hidden names
// (hidden_names.h). Leftovers are named, never removed and never taken for images.

#include <functional>
#include <set>
#include <string>

namespace marvoc::repair {

class LeftoverWatch {
 public:
  // `say` receives each leftover's line (no newline).
  explicit LeftoverWatch(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

  // Looks through the folder of `path` unless it was looked through already.
  void Visit(const std::string& path);

 private:
  std::function<void(const std::string&)> say_;
  std::set<std::string> seen_;
};

}  // namespace marvoc::repair
