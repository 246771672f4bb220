#pragma once
// The host calls on one file, named by its host name in a directory held open (see
// drive_walk.h): checking and opening it, and telling whether a new entry could be made in that
// directory. The name is never a link (the walk has followed links already), and one swapped in
// meanwhile is refused, not followed.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "file_system/file_system.h"

namespace marvoc {

// Whether the entry may be opened for `access`: only regular files (a fifo or a device is never
// opened, since opening one can act on it), and write access not to a read-only file.
FsOutcome CheckOpenable(int directory_fd, const std::string& host_name, OpenAccess access);

// Opens the regular file for `access`; `fd` is the open descriptor. An entry that is no longer a
// regular file is refused.
FsOutcome OpenRegularFile(int directory_fd, const std::string& host_name, OpenAccess access,
                          int& fd);

// What an entry just opened turned out to be, from its fstat: `stat_error` is 0 when fstat
// filled `mode`, else its errno value (and `mode` means nothing). kOk for a regular file.
FsOutcome OpenedFileKind(int stat_error, mode_t mode);

// Whether the host would let a new entry be made in the directory, found out without making
// one: kOk where it would, else the refusal a create would get there (kAccessDenied without
// write and search permission, kWriteProtected on a read-only mount, kDirectoryFull where the
// file system has no free entry left).
FsOutcome CreateRefusal(int directory_fd);

// The file system's room for entries as statvfs gives it.
struct EntryRoom {
  bool read_only = false;
  std::uint64_t entries = 0;       // f_files: 0 where the file system counts none
  std::uint64_t free_entries = 0;  // f_ffree for a privileged user, else f_favail
};
// The refusal a create would get for want of room: kWriteProtected, kDirectoryFull or kOk.
FsOutcome EntryRoomRefusal(const EntryRoom& room);

}  // namespace marvoc
