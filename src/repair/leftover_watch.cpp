/*
 * Looks through folders for hidden names and hands one line for each to say_. Visit takes the
 * folder of a path, VisitTree works down from a top folder, and both pass an open descriptor to
 * NameLeftovers. They share seen_, which holds folder paths as text, so a folder spelled the same
 * way is read once. Folders that cannot be opened are passed over silently.
 */
#include "repair/leftover_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "repair/hidden_names.h"
#include "repair/write_refusal.h"

namespace marvoc::repair {

void LeftoverWatch::NameLeftovers(const std::string& folder, bool bare, int dir_fd,
                                  std::vector<std::string>* subfolders) {
  // On success the stream owns dir_fd and closedir closes it; on failure it is still ours to
  // close.
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) {
    ::close(dir_fd);
    return;
  }
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name[0] == '.' && ParseHiddenName(name)) {
      found.push_back(name);
    } else if (subfolders != nullptr) {
      struct stat status {};
      // A link to a folder is not S_ISDIR here, so the walk cannot go round in a loop through
      // links.
      if (::fstatat(::dirfd(dir), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(status.st_mode)) {
        subfolders->push_back(name);
      }
    }
  }
  ::closedir(dir);
  // readdir promises no order; sorting keeps the lines the same from run to run.
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    const std::string where = bare ? name : (folder == "/" ? "/" : folder + "/") + name;
    say_(LeftoverLine(where, *ParseHiddenName(name)));
  }
}

void LeftoverWatch::Visit(const std::string& path) {
  const std::string folder = FolderOf(path);
  if (!seen_.insert(folder).second) return;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  // FolderOf gives "." for both "a.nes" and "./a.nes"; only the first is shown without a folder,
  // as the user wrote it.
  NameLeftovers(folder, folder == "." && path.find('/') == std::string::npos, dir, nullptr);
}

void LeftoverWatch::VisitTree(const std::string& top) {
  std::string start = top;
  while (start.size() > 1 && start.back() == '/') start.pop_back();
  // A stack of folders still to look through, so that a deep tree costs no deep recursion.
  std::vector<std::string> pending{start};
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    if (!seen_.insert(folder).second) continue;
    // The folder asked for may be a link to a folder; those found below it are not followed.
    const int dir = ::open(folder.c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC | (folder == start ? 0 : O_NOFOLLOW));
    if (dir < 0) continue;
    std::vector<std::string> subfolders;
    NameLeftovers(folder, false, dir, &subfolders);
    // Sorted backwards because the stack is taken from its end: "b" is pushed before "a", so "a"
    // is looked through first.
    std::sort(subfolders.rbegin(), subfolders.rend());
    for (const std::string& name : subfolders)
      pending.push_back((folder == "/" ? "/" : folder + "/") + name);
  }
}

}  // namespace marvoc::repair
