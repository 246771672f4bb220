/*
 * Makes and marks a folder for backups, and works out the name each file gets below it. The
 * constructor settles one subfolder name per given path, Open then makes the folder, opens a
 * descriptor on it and writes the mark, and PlaceFor joins that descriptor with a relative name,
 * so Open has to come first. BackupAbove looks the other way: it searches the folders above a file
 * for such a mark. Both lookups rest on RelativePath, which compares paths as text.
 */
#include "repair/backup_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "repair/file_steps.h"
#include "repair/write_refusal.h"
#include "runtime/printable_text.h"

namespace marvoc::repair {
namespace {

constexpr const char* kMarkName = ".marvoc-backup";

// Stops at one character, so "/" stays "/" and "//" becomes "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A subfolder name for a PATH: its last part, or that of the folder it stands for.
std::string SubfolderName(const std::string& root) {
  std::string name = NameOf(WithoutTrailingSlashes(root));
  if (name.empty() || name == "." || name == ".." || name == "/") {
    char resolved[PATH_MAX];
    if (::realpath(root.c_str(), resolved) != nullptr) name = NameOf(resolved);
  }
  // Reached when realpath failed or the path is the root folder; ".." as a subfolder would lead
  // out of the backup folder.
  if (name.empty() || name == "/" || name == "." || name == "..") name = "root";
  return name;
}

std::string DefaultName() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  char stamp[32];
  ::strftime(stamp, sizeof stamp, "marvoc-backup-%Y%m%d-%H%M%S", &local);
  return stamp;
}

// What the mark holds: the folder's own device and inode numbers, so that a mark copied
// elsewhere (a backup folder restored with cp -a) marks nothing there.
std::string Identity(const struct stat& folder) {
  // Device 5 and inode 12 give "5:12" and a line end, which keeps 12 from passing for the start of
  // 123.
  return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "\n";
}

bool IsMarked(const std::string& folder) {
  UniqueFd mark(::open((folder + "/" + kMarkName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!mark.valid()) return false;
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return false;
  const std::string identity = Identity(status);
  // One byte more than expected, so that a longer file gives a larger count and does not match.
  std::string held(identity.size() + 1, '\0');
  const long long n =
      ReadAt(mark.get(), std::span(reinterpret_cast<std::uint8_t*>(held.data()), held.size()), 0);
  return n == static_cast<long long>(identity.size()) &&
         held.compare(0, identity.size(), identity) == 0;
}

void SyncFolder(const std::string& folder) {
  // Best effort: a folder that cannot be opened or synced is passed over, and the caller is not
  // told.
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) (void)SyncFile(fd.get());
}

// Makes `path` and the folders missing above it, as mkdir -p does; each folder made is
// fsynced with the folder that holds its entry. Empty, or why it cannot be made; a part that
// is there and is no folder is found before anything is made.
std::string MakeFolders(const std::string& path) {
  std::vector<std::string> made;
  // Needs a path that is not empty; Open sees to that.
  std::string prefix = path.front() == '/' ? "/" : "";
  std::string error;
  // For "a//b" the parts are "a", an empty one that is skipped, and "b"; start is then 5, past the
  // size of 4, which ends the loop.
  for (std::size_t start = 0; start <= path.size() && error.empty();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    prefix += part;
    struct stat status {};
    if (::stat(prefix.c_str(), &status) != 0) {
      if (errno != ENOENT) {
        error = ErrorText(errno);
      } else if (::mkdir(prefix.c_str(), 0755) == 0) {
        made.push_back(prefix);
        // Goes on at once, since status was not filled for a folder just made.
        continue;
      } else if (errno != EEXIST || ::stat(prefix.c_str(), &status) != 0) {
        // EEXIST means somebody else made it after the first stat; the second stat fills status
        // for the folder check below.
        error = ErrorText(errno);
      }
    }
    if (error.empty() && !S_ISDIR(status.st_mode))
      error = PrintableText(prefix) + " is not a folder";
  }
  // Runs after an error too, for the folders made before it.
  for (const std::string& folder : made) {
    SyncFolder(folder);
    SyncFolder(FolderOf(folder));
  }
  return error;
}

}  // namespace

std::string RelativePath(const std::string& root, const std::string& image_path) {
  const std::string base = WithoutTrailingSlashes(root);
  if (image_path == root || image_path == base) return NameOf(base);
  std::string prefix = base == "/" ? base : base + "/";
  // The slash at the end of prefix keeps root "d" from matching "dx/f". With root "d/", "d//x/f"
  // gives "x/f"; an empty result means the file is not below root.
  if (image_path.compare(0, prefix.size(), prefix) != 0) return {};
  std::string rest = image_path.substr(prefix.size());
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return rest;
}

BackupFolder::BackupFolder(std::string requested, const std::vector<std::string>& paths)
    : requested_(std::move(requested)), paths_(paths) {
  // A single path needs no subfolder; PlaceFor takes the empty list as that case.
  if (paths_.size() < 2) return;
  std::set<std::string> taken;
  for (const std::string& root : paths_) {
    const std::string name = SubfolderName(root);
    std::string unique = name;
    // Roots "a/x", "b/x" and "c/x" get "x", "x-2" and "x-3", in the order of paths_, by whose
    // index PlaceFor picks them.
    for (int n = 2; !taken.insert(unique).second; ++n) unique = name + "-" + std::to_string(n);
    subfolders_.push_back(unique);
  }
}

std::string BackupFolder::Open() {
  if (fd_.valid()) return {};
  if (!error_.empty()) return error_;
  if (!requested_.empty()) {
    path_ = WithoutTrailingSlashes(requested_);
    const std::string problem = MakeFolders(path_);
    if (!problem.empty()) {
      error_ = "cannot make the backup folder " + PrintableText(path_) + ": " + problem;
      return error_;
    }
  } else {
    const std::string base = DefaultName();
    // mkdir refuses a name that exists, so the default folder is a new one, whereas a requested
    // folder may be there already.
    for (int n = 0;; ++n) {
      path_ = n == 0 ? base : base + "-" + std::to_string(n);
      if (::mkdir(path_.c_str(), 0755) == 0) break;
      if (errno != EEXIST || n > 9999) {
        error_ = "cannot make the backup folder " + PrintableText(path_) + ": " + ErrorText(errno);
        return error_;
      }
    }
    // The new folder's entry in the current directory is part of the backup.
    SyncFolder(".");
  }
  fd_ = UniqueFd(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_.valid()) {
    error_ = "cannot open the backup folder " + PrintableText(path_) + ": " + ErrorText(errno);
  }
  if (error_.empty()) {
    // The mark that tells later runs (and this one, when the folder is inside a PATH) that
    // what lies here are backups, not images to put right.
    struct stat status {};
    UniqueFd mark(::openat(fd_.get(), kMarkName,
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    const std::string identity = fstat(fd_.get(), &status) == 0 ? Identity(status) : "";
    if (!mark.valid() || identity.empty() ||
        WriteFully(mark.get(), std::span(reinterpret_cast<const std::uint8_t*>(identity.data()),
                                         identity.size())) != 0) {
      error_ = "cannot mark the backup folder " + PrintableText(path_) + ": " + ErrorText(errno);
    }
  }
  return error_;
}

std::optional<std::string> BackupFolder::BackupAbove(const std::string& path) {
  for (const std::string& root : paths_) {
    const std::string relative = RelativePath(root, path);
    if (relative.empty()) continue;
    // For root "d" and file "d/x/y/f" this checks "d/x", then "d/x/y", and gives the outermost
    // marked one; "d" itself is not checked. The first root that holds the file decides.
    std::string folder = WithoutTrailingSlashes(root);
    std::size_t start = 0;
    for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos;
         start = slash + 1) {
      folder += (folder == "/" ? "" : "/") + relative.substr(start, slash - start);
      auto known = marked_.find(folder);
      // Remembers the answer, so files in the same folder cost one look at its mark.
      if (known == marked_.end()) known = marked_.emplace(folder, IsMarked(folder)).first;
      if (known->second) return folder;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

BackupPlace BackupFolder::PlaceFor(const std::string& image_path) const {
  std::string relative;
  // The first root that holds the file wins: with paths "a/x" and "b/x", "b/x/f" becomes "x-2/f".
  // A file below none of them keeps its bare name.
  for (std::size_t i = 0; i < paths_.size() && relative.empty(); ++i) {
    relative = RelativePath(paths_[i], image_path);
    if (!relative.empty() && !subfolders_.empty()) relative = subfolders_[i] + "/" + relative;
  }
  if (relative.empty()) relative = NameOf(image_path);
  return BackupPlace{fd_.get(), path_, relative};
}

}  // namespace marvoc::repair
