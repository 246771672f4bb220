#include "info/path_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "info/archive_images.h"
#include "posix/descriptor.h"
#include "posix/directory_entries.h"

namespace marvoc::info {
namespace {

enum class EntryKind { kDirectory, kCandidate };

struct Entry {
  std::string name;
  EntryKind kind;
  FileType type = FileType::kUnknown;
};

struct Classified {
  EntryKind kind;
  FileType type;
};

std::string Join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// What the walk does with one entry: enter it, read it, or pass it by (nothing).
std::optional<Classified> Classify(int dir_fd, const dirent& entry, bool take_headerless) {
  unsigned char type = entry.d_type;
  FileType file_type = TypeOfEntry(type);
  if (type == DT_UNKNOWN) {
    struct stat status {};
    if (::fstatat(dir_fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone meanwhile, or unreadable: a .nes name is still reported (reading it says why).
      type = DT_REG;
    } else if (S_ISLNK(status.st_mode)) {
      type = DT_LNK;
    } else {
      file_type = TypeOfMode(status.st_mode);
      type = S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
    }
  }
  if (type == DT_DIR) return Classified{EntryKind::kDirectory, FileType::kDirectory};
  if (!HasNesExtension(entry.d_name) && !HasArchiveExtension(entry.d_name) &&
      !(take_headerless && HasUnhExtension(entry.d_name))) {
    return std::nullopt;
  }
  if (type == DT_LNK) {
    // A link named *.nes (or *.zip, *.7z) is read where it leads, unless it leads to a directory.
    struct stat status {};
    if (::fstatat(dir_fd, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode)) {
      return std::nullopt;
    }
  }
  return Classified{EntryKind::kCandidate, file_type};
}

WalkItem CannotRead(const std::string& directory, int error) {
  return WalkItem{directory, std::string("cannot read the directory: ") + std::strerror(error)};
}

}  // namespace

bool HasExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size() + 1) return false;
  const std::string_view end = name.substr(name.size() - extension.size() - 1);
  if (end[0] != '.') return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if ((end[i + 1] | 0x20) != extension[i]) return false;
  }
  return true;
}

bool HasNesExtension(std::string_view name) { return HasExtension(name, "nes"); }

bool HasUnhExtension(std::string_view name) { return HasExtension(name, "unh"); }

struct PathWalk::Directory {
  std::string path;
  posix::Descriptor fd;  // kept open for openat and fstatat below it
  std::vector<Entry> entries;
  std::size_t next = 0;
};

PathWalk::PathWalk(std::vector<std::string> paths, bool take_headerless)
    : paths_(std::move(paths)), take_headerless_(take_headerless) {}

PathWalk::~PathWalk() = default;

std::optional<WalkItem> PathWalk::Enter(const std::string& path, int parent_fd,
                                        const std::string& name) {
  // Below a PATH a directory is opened by name from its parent, never through a link. Non-
  // blocking: a FIFO put in a directory's place meanwhile is refused, never waited on.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
  posix::Descriptor fd(parent_fd < 0 ? ::open(path.c_str(), kFlags)
                                     : ::openat(parent_fd, name.c_str(), kFlags | O_NOFOLLOW));
  if (!fd.valid()) return CannotRead(path, errno);
  auto directory = std::make_unique<Directory>();
  directory->path = path;
  posix::DirectoryEntries listing(fd.get());
  while (const dirent* entry = listing.Next()) {
    if (const std::optional<Classified> classified = Classify(fd.get(), *entry, take_headerless_)) {
      directory->entries.push_back(
          Entry{std::string(entry->d_name), classified->kind, classified->type});
    }
  }
  if (listing.error() != 0) return CannotRead(path, listing.error());
  directory->fd = std::move(fd);
  std::sort(directory->entries.begin(), directory->entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  stack_.push_back(std::move(directory));
  return std::nullopt;
}

std::optional<WalkItem> PathWalk::Next() {
  for (;;) {
    if (stack_.empty()) {
      if (next_path_ == paths_.size()) return std::nullopt;
      const std::string& path = paths_[next_path_++];
      struct stat status {};
      if (::stat(path.c_str(), &status) != 0) {
        return WalkItem{path, "", FileType::kUnknown};  // reading it says why
      }
      if (S_ISDIR(status.st_mode)) {
        if (std::optional<WalkItem> failed = Enter(path, -1, path)) return failed;
        continue;
      }
      return WalkItem{path, "", TypeOfMode(status.st_mode)};
    }
    Directory& top = *stack_.back();
    if (top.next == top.entries.size()) {
      stack_.pop_back();
      continue;
    }
    const Entry& entry = top.entries[top.next++];
    const std::string path = Join(top.path, entry.name);
    if (entry.kind == EntryKind::kCandidate) return WalkItem{path, "", entry.type};
    if (std::optional<WalkItem> failed = Enter(path, top.fd.get(), entry.name)) return failed;
  }
}

}  // namespace marvoc::info
