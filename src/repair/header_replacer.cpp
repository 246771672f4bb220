#include "repair/header_replacer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "info/hash_context.h"
#include "repair/file_steps.h"
#include "repair/hidden_names.h"
#include "repair/unique_fd.h"
#include "repair/write_refusal.h"
#include "runtime/printable_text.h"

namespace marvoc::repair {
namespace {

constexpr std::size_t kChunk = 256 * 1024;

ReplaceOutcome Outcome(ReplaceResult result, std::string reason, std::string backup = {}) {
  return ReplaceOutcome{result, std::move(reason), std::move(backup)};
}

std::string Failed(std::string_view step, int error) {
  return std::string(step) + ": " + ErrorText(error);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A hidden file the writer made, removed when the writer gives up before it has its place.
class MadeFile {
 public:
  MadeFile(int folder_fd, std::string name, UniqueFd fd)
      : folder_fd_(folder_fd), name_(std::move(name)), fd_(std::move(fd)) {}
  ~MadeFile() {
    if (!kept_) ::unlinkat(folder_fd_, name_.c_str(), 0);
  }
  MadeFile(const MadeFile&) = delete;
  MadeFile& operator=(const MadeFile&) = delete;

  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }
  void Keep() { kept_ = true; }

 private:
  int folder_fd_;
  std::string name_;
  UniqueFd fd_;
  bool kept_ = false;
};

// Creates the hidden file `name` in `folder_fd`, open for reading and writing.
std::optional<MadeFile> Make(int folder_fd, const std::string& name, int& error) {
  const int fd =
      ::openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  return std::optional<MadeFile>(std::in_place, folder_fd, name, UniqueFd(fd));
}

// Opens (making where missing) the folders of `relative` below `root_fd`, syncing each folder
// that gained an entry; the innermost folder, or an invalid descriptor with `error` set.
UniqueFd OpenFolders(int root_fd, const std::string& relative, int& error) {
  UniqueFd current(::fcntl(root_fd, F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) {
    error = errno;
    return current;
  }
  std::size_t start = 0;
  for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos;
       start = slash + 1) {
    const std::string part = relative.substr(start, slash - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {  // a copy never lands outside its backup folder
      error = EINVAL;
      return UniqueFd();
    }
    bool made = false;
    if (::mkdirat(current.get(), part.c_str(), 0755) == 0) {
      made = true;
    } else if (errno != EEXIST) {
      error = errno;
      return UniqueFd();
    }
    if (made && (error = SyncFile(current.get())) != 0) return UniqueFd();
    UniqueFd next(
        ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      error = errno;
      return next;
    }
    current = std::move(next);
  }
  return current;
}

// The SHA-1 of a whole file from `offset` on, or nothing when it cannot be read.
std::optional<info::Sha1Value> DigestFrom(int fd, std::uint64_t offset,
                                          std::vector<std::uint8_t>& buffer) {
  info::Sha1Context sha1;
  for (;;) {
    const long long n = ReadAt(fd, buffer, offset);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    sha1.Update(std::span(buffer.data(), static_cast<std::size_t>(n)));
    offset += static_cast<std::uint64_t>(n);
  }
  return sha1.Finish();
}

// Reads `name` back: the intended header, then data with `data_sha1`, `size` bytes in all.
std::string CheckResult(int folder_fd, const std::string& name, const HeaderBytes& header,
                        const info::Sha1Value& data_sha1, std::uint64_t size,
                        std::vector<std::uint8_t>& buffer) {
  UniqueFd fd(::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return Failed("cannot open it again", errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return Failed("cannot look at it again", errno);
  if (static_cast<std::uint64_t>(status.st_size) != size) return "its size changed";
  HeaderBytes seen{};
  if (ReadAt(fd.get(), seen, 0) != static_cast<long long>(seen.size())) {
    return "its header cannot be read back";
  }
  if (seen != header) return "its header is not the one written";
  const auto data = DigestFrom(fd.get(), kHeaderSize, buffer);
  if (!data) return "its data cannot be read back";
  if (*data != data_sha1) return "its data is not what it was";
  return {};
}

// Copies all of `from_fd` into a new hidden file and renames it over `name`: the way the old
// file is put back.
std::string PutBack(int folder_fd, const std::string& name, int from_fd, const struct stat& old,
                    std::vector<std::uint8_t>& buffer) {
  int error = 0;
  auto fresh = Make(folder_fd, HiddenName(name, HiddenKind::kRestore), error);
  if (!fresh) return Failed("cannot make a file to put it back", error);
  for (std::uint64_t offset = 0;;) {
    const long long n = ReadAt(from_fd, buffer, offset);
    if (n < 0) return Failed("cannot read the backup", static_cast<int>(-n));
    if (n == 0) break;
    if ((error = WriteFully(fresh->fd(), std::span(buffer.data(), std::size_t(n)))) != 0) {
      return Failed("cannot write the old file back", error);
    }
    offset += static_cast<std::uint64_t>(n);
  }
  if ((error = CopyAttributes(from_fd, old, fresh->fd())) != 0 ||
      (error = CopyTimes(old, fresh->fd())) != 0 || (error = SyncFile(fresh->fd())) != 0) {
    return Failed("cannot finish the old file", error);
  }
  if (::renameat(folder_fd, fresh->name().c_str(), folder_fd, name.c_str()) != 0) {
    return Failed("cannot rename the old file back", errno);
  }
  fresh->Keep();
  if ((error = SyncFile(folder_fd)) != 0) return Failed("cannot sync the folder", error);
  return {};
}

// A backup's final name is taken: fine when it holds the same bytes (a run that was stopped
// and started again), else the copy would replace someone's file.
bool SameContent(int folder_fd, const std::string& name, const info::Sha1Value& whole,
                 std::vector<std::uint8_t>& buffer) {
  UniqueFd fd(::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  const auto digest = DigestFrom(fd.get(), 0, buffer);
  return digest && *digest == whole;
}

// The name taken in the backup folder is the image itself (a backup folder that is the image's
// own folder): keeping it as the backup would keep nothing once the image is replaced.
bool IsImage(int folder_fd, const std::string& name, const struct stat& image) {
  struct stat status {};
  return ::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         status.st_dev == image.st_dev && status.st_ino == image.st_ino;
}

}  // namespace

ReplaceOutcome ReplaceHeader(const HeaderChange& change, const BackupPlace& backup,
                             const ReplaceHooks& hooks) {
  if (auto refusal = ReplaceRefusal(change.path)) {
    return Outcome(ReplaceResult::kRefused, *refusal);
  }
  const std::string name = NameOf(change.path);
  UniqueFd folder(::open(FolderOf(change.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    return Outcome(ReplaceResult::kRefused, Failed("cannot open its folder", errno));
  }
  UniqueFd image(
      ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!image.valid()) return Outcome(ReplaceResult::kRefused, Failed("cannot open it", errno));
  struct stat old {};
  if (::fstat(image.get(), &old) != 0) {
    return Outcome(ReplaceResult::kRefused, Failed("cannot look at it", errno));
  }
  if (!S_ISREG(old.st_mode) || old.st_nlink != 1) {
    return Outcome(ReplaceResult::kRefused, "it changed into something else while being read");
  }
  const auto size = static_cast<std::uint64_t>(old.st_size);
  HeaderBytes header{};
  if (size < kHeaderSize || ReadAt(image.get(), header, 0) != long(kHeaderSize) ||
      header != change.old_header) {
    return Outcome(ReplaceResult::kRefused, "its header changed since it was read");
  }

  // Where the copy of the old file goes: the backup folder, or hidden beside the image.
  int error = 0;
  UniqueFd copy_folder;
  std::string copy_name;
  std::string backup_path;
  const bool beside = backup.folder_fd < 0;
  if (beside) {
    copy_folder = UniqueFd(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    copy_name = HiddenName(name, HiddenKind::kOld);
    backup_path = FolderOf(change.path) + "/" + copy_name;
  } else {
    copy_folder = OpenFolders(backup.folder_fd, backup.relative_path, error);
    if (!copy_folder.valid()) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot make the backup folder", error));
    }
    copy_name = NameOf(backup.relative_path);
    backup_path = backup.folder_path + "/" + backup.relative_path;
  }
  auto copy =
      Make(copy_folder.get(), beside ? copy_name : HiddenName(copy_name, HiddenKind::kCopy), error);
  if (!copy) return Outcome(ReplaceResult::kNotWritten, Failed("cannot make the backup", error));
  auto fresh = Make(folder.get(), HiddenName(name, HiddenKind::kNew), error);
  if (!fresh) {
    return Outcome(ReplaceResult::kNotWritten, Failed("cannot make the new file", error));
  }

  // One pass over the old file feeds the copy, the new file and the digests.
  std::vector<std::uint8_t> buffer(kChunk);
  info::Sha1Context whole_sha1;
  info::Sha1Context data_sha1;
  std::uint64_t offset = 0;
  for (;;) {
    const long long n = ReadAt(image.get(), buffer, offset);
    if (n < 0) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot read it", int(-n)));
    }
    if (n == 0) break;
    const std::span<const std::uint8_t> chunk(buffer.data(), static_cast<std::size_t>(n));
    whole_sha1.Update(chunk);
    if ((error = WriteFully(copy->fd(), chunk)) != 0) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot write the backup", error));
    }
    std::span<const std::uint8_t> rest = chunk;
    if (offset == 0) {
      if ((error = WriteFully(fresh->fd(), change.new_header)) != 0) {
        return Outcome(ReplaceResult::kNotWritten, Failed("cannot write the new file", error));
      }
      rest = chunk.subspan(kHeaderSize);
    }
    data_sha1.Update(rest);
    if ((error = WriteFully(fresh->fd(), rest)) != 0) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot write the new file", error));
    }
    offset += static_cast<std::uint64_t>(n);
  }
  struct stat after {};
  if (::fstat(image.get(), &after) != 0 || !SameFile(old, after) || offset != size) {
    return Outcome(ReplaceResult::kRefused, "it changed while being read");
  }
  const info::Sha1Value whole = whole_sha1.Finish();
  const info::Sha1Value data = data_sha1.Finish();
  if (change.old_sha1 && *change.old_sha1 != whole) {
    return Outcome(ReplaceResult::kRefused, "it changed since it was read");
  }

  // 1. The copy is whole and has its place before anything else happens.
  (void)CopyAttributes(image.get(), old, copy->fd());  // a copy the user owns is as good
  if ((error = CopyTimes(old, copy->fd())) != 0 || (error = SyncFile(copy->fd())) != 0) {
    return Outcome(ReplaceResult::kNotWritten, Failed("cannot finish the backup", error));
  }
  if (!beside) {
    if (::renameat2(copy_folder.get(), copy->name().c_str(), copy_folder.get(), copy_name.c_str(),
                    RENAME_NOREPLACE) == 0) {
      copy->Keep();
    } else if (errno != EEXIST) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot name the backup", errno));
    } else if (IsImage(copy_folder.get(), copy_name, old)) {
      return Outcome(ReplaceResult::kNotWritten,
                     "the backup would be the image itself; choose another --backup folder");
    } else if (!SameContent(copy_folder.get(), copy_name, whole, buffer)) {
      return Outcome(ReplaceResult::kNotWritten, "the backup folder already holds a different " +
                                                     PrintableText(backup_path) +
                                                     "; choose another --backup folder");
    }
  }
  if ((error = SyncFile(copy_folder.get())) != 0) {
    return Outcome(ReplaceResult::kNotWritten, Failed("cannot sync the backup folder", error));
  }

  // 2. The new file, as the old one was but for the header.
  if ((error = CopyAttributes(image.get(), old, fresh->fd())) != 0) {
    return Outcome(ReplaceResult::kNotWritten,
                   Failed("cannot give the new file the old one's owner and mode", error));
  }
  if ((error = SyncFile(fresh->fd())) != 0) {
    return Outcome(ReplaceResult::kNotWritten, Failed("cannot write the new file", error));
  }

  // 3. In its place, unless someone changed or replaced the image meanwhile.
  struct stat now {};
  if (::fstatat(folder.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(old, now)) {
    return Outcome(ReplaceResult::kRefused, "it changed while being written");
  }
  if (::renameat(folder.get(), fresh->name().c_str(), folder.get(), name.c_str()) != 0) {
    return Outcome(ReplaceResult::kNotWritten, Failed("cannot rename the new file", errno));
  }
  fresh->Keep();
  const int sync_error = SyncFile(folder.get());
  if (hooks.after_rename) hooks.after_rename(change.path);

  // 4. Read back; the old file returns when the result is not what was meant.
  std::string problem =
      sync_error != 0 ? Failed("cannot sync its folder", sync_error)
                      : CheckResult(folder.get(), name, change.new_header, data, size, buffer);
  if (problem.empty()) {
    if (beside) {
      ::unlinkat(folder.get(), copy->name().c_str(), 0);
      copy->Keep();
      (void)SyncFile(folder.get());
      backup_path.clear();
    }
    return Outcome(ReplaceResult::kReplaced, {}, backup_path);
  }
  if (beside) copy->Keep();  // until the old file is back, the copy is the only one
  const std::string put_back = PutBack(folder.get(), name, copy->fd(), old, buffer);
  if (!put_back.empty()) {
    return Outcome(ReplaceResult::kNotRestored,
                   problem + ", and the old file could not be put back (" + put_back +
                       "); it is kept in " + PrintableText(backup_path),
                   backup_path);
  }
  if (beside) {
    ::unlinkat(folder.get(), copy->name().c_str(), 0);
    copy->Keep();
    (void)SyncFile(folder.get());
    backup_path.clear();
  }
  return Outcome(ReplaceResult::kRestored, problem + "; the old file was put back", backup_path);
}

}  // namespace marvoc::repair
