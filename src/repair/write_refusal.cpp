/*
 * Decides from a path whether the image there may be replaced, and words the reason when it may
 * not. ReplaceRefusal runs its checks in order and returns the first reason found; an empty result
 * means that none applied at that moment, so the writer still compares the file again later.
 * FolderOf and NameOf split a path by its text alone.
 */
#include "repair/write_refusal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/printable_text.h"

namespace marvoc::repair {
namespace {

// readlink adds no terminator and returns the length, so the string is cut to it; a target beyond
// 4096 bytes is shown shortened.
std::string LinkTarget(const std::string& path) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0) return "?";
  target.resize(static_cast<std::size_t>(n));
  return target;
}

// An ARCHIVE#MEMBER path: no such file, but the part before a '#' is one.
bool IsArchiveMember(const std::string& path) {
  // Tries each '#' from the right, since either name may contain one: "a#b.zip#c.nes" tests
  // "a#b.zip", then "a". Stopping at 0 also keeps hash - 1 from wrapping round.
  for (std::size_t hash = path.rfind('#'); hash != std::string::npos && hash > 0;
       hash = path.rfind('#', hash - 1)) {
    struct stat archive {};
    if (::stat(path.substr(0, hash).c_str(), &archive) == 0 && S_ISREG(archive.st_mode)) {
      return true;
    }
  }
  return false;
}

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISDIR(mode)) return "a folder, not a file";
  return "not a regular file";
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> ReplaceRefusal(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    // Saved first, because the stat calls in IsArchiveMember can overwrite errno.
    const int error = errno;
    if ((error == ENOENT || error == ENOTDIR) && IsArchiveMember(path)) {
      return "a file inside an archive (only files of their own are changed)";
    }
    return std::string("cannot look at it: ") + std::strerror(error);
  }
  // lstat shows the link itself; a rename over it would replace the link and leave its target
  // unchanged.
  if (S_ISLNK(status.st_mode)) {
    return "a link to " + PrintableText(LinkTarget(path)) + "; name its target instead";
  }
  if (!S_ISREG(status.st_mode)) return KindOf(status.st_mode);
  if (status.st_nlink > 1) {
    return "it has " + std::to_string(status.st_nlink - 1) +
           " other hard link(s); a new file in its place would split them";
  }
  // A rename needs rights on the folder only, so without this check a read-only image would be
  // replaced. AT_EACCESS asks for the effective user, as the later opens do.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return std::string("cannot write it: ") + std::strerror(errno);
  }
  const std::string folder = FolderOf(path);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return std::string("cannot make the new file in its folder: ") + std::strerror(errno);
  }
  return std::nullopt;
}

}  // namespace marvoc::repair
