#include "repair/leftover_watch.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "repair/hidden_names.h"
#include "repair/write_refusal.h"

namespace marvoc::repair {

void LeftoverWatch::Visit(const std::string& path) {
  const std::string folder = FolderOf(path);
  if (!seen_.insert(folder).second) return;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.' && ParseHiddenName(entry->d_name))
      found.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    const std::string where = folder == "." && path.find('/') == std::string::npos
                                  ? name
                                  : (folder == "/" ? "/" : folder + "/") + name;
    say_(LeftoverLine(where, *ParseHiddenName(name)));
  }
}

}  // namespace marvoc::repair
