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

// Creates the hidden file `name` in `folder_fd`, open for reading and writing, into `made`
// (filled in place: a MadeFile does not move); false with `error` set when it cannot.
bool Make(std::optional<MadeFile>& made, int folder_fd, const std::string& name, int& error) {
  const int fd =
      ::openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno;
    return false;
  }
  made.emplace(folder_fd, name, UniqueFd(fd));
  return true;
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
  std::optional<MadeFile> fresh;
  if (!Make(fresh, folder_fd, HiddenName(name, HiddenKind::kRestore), error))
    return Failed("cannot make a file to put it back", error);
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

// One header replacement, a method per step. Members are declared in the order the original
// steps make them, so a write given up part way removes its new file, then its copy, and only
// then closes the folders they were made in.
class Replacement {
 public:
  Replacement(const HeaderChange& change, const BackupPlace& backup)
      : change_(change), backup_(backup) {}

  // Each step gives the outcome to report when the write stops there, or nothing to go on.

  // The image as the plan read it: a plain file with one name and the header the plan saw.
  std::optional<ReplaceOutcome> OpenImage() {
    if (auto refusal = ReplaceRefusal(change_.path)) {
      return Outcome(ReplaceResult::kRefused, *refusal);
    }
    name_ = NameOf(change_.path);
    folder_ = UniqueFd(::open(FolderOf(change_.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.valid()) {
      return Outcome(ReplaceResult::kRefused, Failed("cannot open its folder", errno));
    }
    image_ = UniqueFd(
        ::openat(folder_.get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!image_.valid()) return Outcome(ReplaceResult::kRefused, Failed("cannot open it", errno));
    if (::fstat(image_.get(), &old_) != 0) {
      return Outcome(ReplaceResult::kRefused, Failed("cannot look at it", errno));
    }
    if (!S_ISREG(old_.st_mode) || old_.st_nlink != 1) {
      return Outcome(ReplaceResult::kRefused, "it changed into something else while being read");
    }
    size_ = static_cast<std::uint64_t>(old_.st_size);
    HeaderBytes header{};
    if (size_ < kHeaderSize || ReadAt(image_.get(), header, 0) != long(kHeaderSize) ||
        header != change_.old_header) {
      return Outcome(ReplaceResult::kRefused, "its header changed since it was read");
    }
    return std::nullopt;
  }

  // The hidden copy (in the backup folder, or beside the image) and the hidden new file.
  std::optional<ReplaceOutcome> MakeFiles() {
    int error = 0;
    beside_ = backup_.folder_fd < 0;
    if (beside_) {
      copy_folder_ = UniqueFd(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0));
      copy_name_ = HiddenName(name_, HiddenKind::kOld);
      backup_path_ = FolderOf(change_.path) + "/" + copy_name_;
    } else {
      copy_folder_ = OpenFolders(backup_.folder_fd, backup_.relative_path, error);
      if (!copy_folder_.valid()) {
        return Outcome(ReplaceResult::kNotWritten, Failed("cannot make the backup folder", error));
      }
      copy_name_ = NameOf(backup_.relative_path);
      backup_path_ = backup_.folder_path + "/" + backup_.relative_path;
    }
    if (!Make(copy_, copy_folder_.get(),
              beside_ ? copy_name_ : HiddenName(copy_name_, HiddenKind::kCopy), error)) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot make the backup", error));
    }
    if (!Make(fresh_, folder_.get(), HiddenName(name_, HiddenKind::kNew), error)) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot make the new file", error));
    }
    return std::nullopt;
  }

  // One pass over the old file feeds the copy, the new file and the digests; the image must be
  // the same file, unchanged, at the end of it.
  std::optional<ReplaceOutcome> CopyThrough() {
    int error = 0;
    buffer_.resize(kChunk);
    info::Sha1Context whole_sha1;
    info::Sha1Context data_sha1;
    std::uint64_t offset = 0;
    for (;;) {
      const long long n = ReadAt(image_.get(), buffer_, offset);
      if (n < 0) {
        return Outcome(ReplaceResult::kNotWritten, Failed("cannot read it", int(-n)));
      }
      if (n == 0) break;
      const std::span<const std::uint8_t> chunk(buffer_.data(), static_cast<std::size_t>(n));
      whole_sha1.Update(chunk);
      if ((error = WriteFully(copy_->fd(), chunk)) != 0) {
        return Outcome(ReplaceResult::kNotWritten, Failed("cannot write the backup", error));
      }
      std::span<const std::uint8_t> rest = chunk;
      if (offset == 0) {
        if ((error = WriteFully(fresh_->fd(), change_.new_header)) != 0) {
          return Outcome(ReplaceResult::kNotWritten, Failed("cannot write the new file", error));
        }
        rest = chunk.subspan(kHeaderSize);
      }
      data_sha1.Update(rest);
      if ((error = WriteFully(fresh_->fd(), rest)) != 0) {
        return Outcome(ReplaceResult::kNotWritten, Failed("cannot write the new file", error));
      }
      offset += static_cast<std::uint64_t>(n);
    }
    struct stat after {};
    if (::fstat(image_.get(), &after) != 0 || !SameFile(old_, after) || offset != size_) {
      return Outcome(ReplaceResult::kRefused, "it changed while being read");
    }
    whole_ = whole_sha1.Finish();
    data_ = data_sha1.Finish();
    if (change_.old_sha1 && *change_.old_sha1 != whole_) {
      return Outcome(ReplaceResult::kRefused, "it changed since it was read");
    }
    return std::nullopt;
  }

  // 1. The copy is whole and has its place before anything else happens.
  std::optional<ReplaceOutcome> PlaceBackup() {
    int error = 0;
    (void)CopyAttributes(image_.get(), old_, copy_->fd());  // a copy the user owns is as good
    if ((error = CopyTimes(old_, copy_->fd())) != 0 || (error = SyncFile(copy_->fd())) != 0) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot finish the backup", error));
    }
    if (!beside_) {
      if (::renameat2(copy_folder_.get(), copy_->name().c_str(), copy_folder_.get(),
                      copy_name_.c_str(), RENAME_NOREPLACE) == 0) {
        copy_->Keep();
      } else if (errno != EEXIST) {
        return Outcome(ReplaceResult::kNotWritten, Failed("cannot name the backup", errno));
      } else if (IsImage(copy_folder_.get(), copy_name_, old_)) {
        return Outcome(ReplaceResult::kNotWritten,
                       "the backup would be the image itself; choose another --backup folder");
      } else if (!SameContent(copy_folder_.get(), copy_name_, whole_, buffer_)) {
        return Outcome(ReplaceResult::kNotWritten, "the backup folder already holds a different " +
                                                       PrintableText(backup_path_) +
                                                       "; choose another --backup folder");
      }
    }
    if ((error = SyncFile(copy_folder_.get())) != 0) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot sync the backup folder", error));
    }
    return std::nullopt;
  }

  // 2. The new file, as the old one was but for the header.
  std::optional<ReplaceOutcome> FinishNewFile() {
    int error = 0;
    if ((error = CopyAttributes(image_.get(), old_, fresh_->fd())) != 0) {
      return Outcome(ReplaceResult::kNotWritten,
                     Failed("cannot give the new file the old one's owner and mode", error));
    }
    if ((error = SyncFile(fresh_->fd())) != 0) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot write the new file", error));
    }
    return std::nullopt;
  }

  // 3. In its place, unless someone changed or replaced the image meanwhile.
  std::optional<ReplaceOutcome> RenameOver(const ReplaceHooks& hooks) {
    struct stat now {};
    if (::fstatat(folder_.get(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(old_, now)) {
      return Outcome(ReplaceResult::kRefused, "it changed while being written");
    }
    if (::renameat(folder_.get(), fresh_->name().c_str(), folder_.get(), name_.c_str()) != 0) {
      return Outcome(ReplaceResult::kNotWritten, Failed("cannot rename the new file", errno));
    }
    fresh_->Keep();
    sync_error_ = SyncFile(folder_.get());
    if (hooks.after_rename) hooks.after_rename(change_.path);
    return std::nullopt;
  }

  // 4. Read back; the old file returns when the result is not what was meant.
  ReplaceOutcome CheckOrPutBack() {
    std::string problem = sync_error_ != 0 ? Failed("cannot sync its folder", sync_error_)
                                           : CheckResult(folder_.get(), name_, change_.new_header,
                                                         data_, size_, buffer_);
    if (problem.empty()) {
      DropHiddenCopy();
      return Outcome(ReplaceResult::kReplaced, {}, backup_path_);
    }
    if (beside_) copy_->Keep();  // until the old file is back, the copy is the only one
    const std::string put_back = PutBack(folder_.get(), name_, copy_->fd(), old_, buffer_);
    if (!put_back.empty()) {
      return Outcome(ReplaceResult::kNotRestored,
                     problem + ", and the old file could not be put back (" + put_back +
                         "); it is kept in " + PrintableText(backup_path_),
                     backup_path_);
    }
    DropHiddenCopy();
    return Outcome(ReplaceResult::kRestored, problem + "; the old file was put back", backup_path_);
  }

 private:
  // A copy hidden beside the image is not kept once the image is as meant.
  void DropHiddenCopy() {
    if (!beside_) return;
    ::unlinkat(folder_.get(), copy_->name().c_str(), 0);
    copy_->Keep();
    (void)SyncFile(folder_.get());
    backup_path_.clear();
  }

  const HeaderChange& change_;
  const BackupPlace& backup_;
  std::string name_;
  UniqueFd folder_;
  UniqueFd image_;
  struct stat old_ {};
  std::uint64_t size_ = 0;
  UniqueFd copy_folder_;
  std::string copy_name_;
  std::string backup_path_;
  bool beside_ = false;
  std::optional<MadeFile> copy_;
  std::optional<MadeFile> fresh_;
  std::vector<std::uint8_t> buffer_;
  info::Sha1Value whole_{};
  info::Sha1Value data_{};
  int sync_error_ = 0;
};

}  // namespace

ReplaceOutcome ReplaceHeader(const HeaderChange& change, const BackupPlace& backup,
                             const ReplaceHooks& hooks) {
  Replacement replacement(change, backup);
  if (auto stop = replacement.OpenImage()) return *stop;
  if (auto stop = replacement.MakeFiles()) return *stop;
  if (auto stop = replacement.CopyThrough()) return *stop;
  if (auto stop = replacement.PlaceBackup()) return *stop;
  if (auto stop = replacement.FinishNewFile()) return *stop;
  if (auto stop = replacement.RenameOver(hooks)) return *stop;
  return replacement.CheckOrPutBack();
}

}  // namespace marvoc::repair
