#pragma once
// The inside of the in-memory file system (memory_file_system.h): its nodes, drives and located
// names, shared by the files that make it up.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_system/memory_file_system.h"

namespace marvoc {

// Every node ever made has a number of its own: its identity.
inline std::uint64_t NextNodeNumber() {
  static std::uint64_t next = 0;
  return ++next;
}

struct MemoryFileSystem::Node {
  std::string name;
  std::uint8_t attributes = 0;
  std::string contents;
  std::vector<std::shared_ptr<Node>> children;  // in creation order: the listing order
  bool writable = true;                         // a directory: whether entries can be made
  bool held = false;  // a file Create made: held by the file system, on no disk
  std::uint64_t number = NextNodeNumber();

  FileIdentity identity() const { return FileIdentity{1, number, 0}; }

  bool is_directory() const { return (attributes & attribute::kDirectory) != 0; }
  std::shared_ptr<Node> Child(const std::string& child_name) const {
    for (const auto& child : children) {
      if (child->name == child_name) return child;
    }
    return nullptr;
  }
};

struct MemoryFileSystem::Located {
  int drive = 0;
  bool at_root = true;
  std::shared_ptr<Node> directory;  // holds the last component
  std::string last;                 // as given (may be empty or a pattern)

  std::shared_ptr<Node> Entry() const { return directory->Child(last); }
};

struct MemoryFileSystem::Drive {
  std::shared_ptr<Node> root = std::make_shared<Node>(Node{"", attribute::kDirectory, {}, {}});
  std::vector<std::string> current;
  FreeSpace free_space{64, 512, 1000};
};

// "C:" for drive 2: the key of the drive queries' faults.
inline std::string DriveKey(int drive) {
  return std::string(1, static_cast<char>('A' + drive)) + ":";
}

}  // namespace marvoc
