// HostFileSystem's operations on one file: opening, creating (held in memory, see
// stand_in_files.h), identifying, reading, closing and deleting it.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "file_system/dos_path.h"
#include "linux_fs/host_errors.h"
#include "linux_fs/host_files.h"
#include "linux_fs/host_identity.h"
#include "linux_fs/host_located.h"

namespace marvoc {

FsOutcome HostFileSystem::Open(std::string_view full_name, OpenAccess access, FileHandle& handle) {
  Located located;
  FoundFile file;
  FsOutcome outcome = LocateFile(full_name, located, file);
  if (outcome != FsOutcome::kOk) return outcome;
  if (file.entry != nullptr) return OpenHostEntry(located, *file.entry, access, handle);
  const int fd = stand_ins_.Open(*file.stand_in);
  if (fd < 0) return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
  handle = Adopt(fd);
  return FsOutcome::kOk;
}

FsOutcome HostFileSystem::OpenHostEntry(Located& located, const HostEntry& entry, OpenAccess access,
                                        FileHandle& handle) {
  // A link is followed through the walk; one that leads out of the drive is refused.
  std::string final_name;
  if (const int error_number = located.walk.Resolve(entry.host_name, final_name);
      error_number != 0) {
    return error_number == EXDEV ? FsOutcome::kAccessDenied
                                 : OutcomeFromErrno(error_number, ErrnoContext::kLastComponent);
  }
  const int directory_fd = located.walk.fd();
  if (FsOutcome refused = CheckOpenable(directory_fd, final_name, access);
      refused != FsOutcome::kOk) {
    return refused;
  }
  int fd = -1;
  if (FsOutcome opened = OpenRegularFile(directory_fd, final_name, access, fd);
      opened != FsOutcome::kOk) {
    return opened;
  }
  handle = Adopt(fd);
  return FsOutcome::kOk;
}

FileHandle HostFileSystem::Adopt(int fd) {
  open_files_.insert(fd);
  return fd;
}

FsOutcome HostFileSystem::Create(std::string_view full_name, FileIdentity& made) {
  Located located;
  FsOutcome outcome = Locate(full_name, located);
  if (outcome != FsOutcome::kOk) return outcome;
  if (const HostEntry* existing = located.Entry()) {
    // Left as it is when it is a file already (read-only or not: only its kind is asked for, so
    // one another program removes meanwhile still counts as the file it was).
    return located.directory.Attributes(*existing, false) &
                   (attribute::kDirectory | attribute::kSystem)
               ? FsOutcome::kAccessDenied
               : FsOutcome::kFileExists;
  }
  // Nothing is made on the host (see stand_in_files.h), and only where the host would let the
  // entry be made.
  if (!IsCreatableName(located.last)) return FsOutcome::kAccessDenied;
  const int directory_fd = located.walk.fd();
  if (FsOutcome refused = CreateRefusal(directory_fd); refused != FsOutcome::kOk) return refused;
  return stand_ins_.Create(directory_fd, located.last, made);
}

FsOutcome HostFileSystem::Identify(FileHandle handle, FileIdentity& identity) {
  if (!open_files_.contains(handle)) return FsOutcome::kAccessDenied;
  if (std::optional<FileIdentity> stand_in = stand_ins_.IdentityOf(handle)) {
    identity = *stand_in;
    return FsOutcome::kOk;
  }
  const int error_number = HostIdentity(handle, "", identity);
  return error_number == 0 ? FsOutcome::kOk
                           : OutcomeFromErrno(error_number, ErrnoContext::kLastComponent);
}

FsOutcome HostFileSystem::ReadAt(FileHandle handle, std::uint64_t offset,
                                 std::span<std::uint8_t> buffer, std::size_t& got) {
  got = 0;
  if (!open_files_.contains(handle)) return FsOutcome::kAccessDenied;
  // A short count from pread is not yet the end of the file: only a count of 0 is.
  while (got < buffer.size()) {
    const ssize_t count =
        pread(handle, buffer.data() + got, buffer.size() - got, static_cast<off_t>(offset + got));
    if (count < 0) {
      if (errno == EINTR) continue;
      return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
    }
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return FsOutcome::kOk;
}

FsOutcome HostFileSystem::Close(FileHandle handle) {
  if (open_files_.erase(handle) == 0) return FsOutcome::kAccessDenied;
  stand_ins_.Closed(handle);
  close(handle);
  return FsOutcome::kOk;
}

FsOutcome HostFileSystem::Delete(std::string_view full_name) {
  Located located;
  FoundFile file;
  FsOutcome outcome = LocateFile(full_name, located, file);
  if (outcome != FsOutcome::kOk) return outcome;
  if (file.entry == nullptr) {
    return stand_ins_.Remove(located.walk.fd(), located.last) ? FsOutcome::kOk
                                                              : FsOutcome::kFileNotFound;
  }
  std::uint8_t attributes = located.directory.Attributes(*file.entry);
  if (attributes & (attribute::kHidden | attribute::kSystem)) return FsOutcome::kFileNotFound;
  if (attributes & (attribute::kDirectory | attribute::kReadOnly)) {
    return FsOutcome::kAccessDenied;
  }
  if (unlinkat(located.walk.fd(), file.entry->host_name.c_str(), 0) != 0) {
    return OutcomeFromErrno(errno, ErrnoContext::kLastComponent);
  }
  return FsOutcome::kOk;
}

FsOutcome HostFileSystem::DeleteCreated(std::string_view full_name, const FileIdentity& made) {
  Located located;
  FsOutcome outcome = Locate(full_name, located);
  if (outcome != FsOutcome::kOk) return outcome;
  if (!IsPlainComponent(located.last)) return FsOutcome::kFileNotFound;
  // Only memory changes. A host file that another program put under the name since has taken
  // the place of the one kept here, which goes all the same; the host file stays.
  const bool removed = stand_ins_.Remove(located.walk.fd(), located.last, &made);
  return removed && located.Entry() == nullptr ? FsOutcome::kOk : FsOutcome::kFileNotFound;
}

}  // namespace marvoc
