#pragma once
// Names what earlier runs that were killed left in the folders this run works in: each folder
// of an image the scan delivers is looked through once for the writer's hidden names
// (hidden_names.h). Leftovers are named, never removed and never taken for images.

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace marvoc::repair {

class LeftoverWatch {
 public:
  // `say` receives each leftover's line (no newline).
  explicit LeftoverWatch(std::function<void(const std::string&)> say) : say_(std::move(say)) {}

  // Looks through the folder of `path` unless it was looked through already.
  void Visit(const std::string& path);
  // Looks through `folder` and every folder below it (links not followed), such as a backup
  // folder an earlier, killed run was writing into. A missing folder is no leftover.
  void VisitTree(const std::string& folder);

 private:
  // Names the leftovers in the open folder `dir_fd` (closed here); adds to `subfolders`, when
  // given, the names of the folders in it. `bare`: names are shown without the folder.
  void NameLeftovers(const std::string& folder, bool bare, int dir_fd,
                     std::vector<std::string>* subfolders);

  std::function<void(const std::string&)> say_;
  std::set<std::string> seen_;
};

}  // namespace marvoc::repair
