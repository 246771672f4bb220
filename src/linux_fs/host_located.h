#pragma once
// The inside of HostFileSystem (host_file_system.h) that its files share: a full name found on
// the host, and the file an operation on one existing file found.

#include <optional>
#include <string>

#include "linux_fs/drive_walk.h"
#include "linux_fs/host_directory.h"
#include "linux_fs/host_file_system.h"

namespace marvoc {

struct HostFileSystem::Located {
  Drive* drive = nullptr;
  bool at_root = true;
  DriveWalk walk;           // stands in the directory holding the last component
  HostDirectory directory;  // its entries, once Locate has read them
  std::string last;         // the last component's entry name (may be empty or a pattern)

  const HostEntry* Entry() const { return directory.Find(last); }
};

struct HostFileSystem::FoundFile {
  const HostEntry* entry = nullptr;      // the host entry, or
  std::optional<FileIdentity> stand_in;  // the stand-in kept for the name
};

}  // namespace marvoc
