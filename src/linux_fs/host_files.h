#pragma once
// The host calls on one file, named by its host name in a directory held open (see
// drive_walk.h): checking, opening, creating and removing it. The name is never a link (the walk
// has followed links already), and one swapped in meanwhile is refused, not followed.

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

// Makes an empty regular file only if no entry of that name exists (another program's file made
// since the name was looked for is kFileExists, never taken over), readable and writable by the
// user whatever the umask; `made` is its identity.
FsOutcome CreateRegularFile(int directory_fd, const std::string& host_name, FileIdentity& made);

// Removes the entry only while it is the file `made` names; kFileNotFound when it is gone or is
// another file now.
FsOutcome DeleteIfSameFile(int directory_fd, const std::string& host_name,
                           const FileIdentity& made);

}  // namespace marvoc
