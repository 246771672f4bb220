#pragma once
// The identity of a host file: its device, its inode and, where the file system records it,
// its birth time, which tells the file from a later one that was given the same inode number.

#include "file_system/file_system.h"

namespace marvoc {

// The identity of the entry `name` of the directory `directory_fd` (not following a final
// link), or of `directory_fd` itself when `name` is empty. Returns 0 or an errno value.
int HostIdentity(int directory_fd, const char* name, FileIdentity& identity);

}  // namespace marvoc
