#pragma once
// The files an --info run reads, one at a time, in the order it reports them: each PATH as
// given, a directory replaced by the files below it whose names end in ".nes", ".zip" or ".7z"
// in any letter case (an archive is read for the images inside it), and ".unh" (headerless ROM
// data) when asked. A directory's entries are taken
// in host-name order (byte by byte), each subdirectory walked where its name falls.
//
// A PATH given is followed when it is a symbolic link. Inside a scanned tree, links to files
// are read like the files, but links to directories are never entered: a link loop cannot
// make the walk endless and no file is reached twice through one. Only the directories on the
// way down are held open, and only one directory's names at each depth are kept.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "info/file_type.h"

namespace marvoc::info {

struct WalkItem {
  std::string path;
  std::string error;                   // set when `path` is a directory that cannot be read
  FileType type = FileType::kUnknown;  // as the directory entry or the PATH's status gave it
};

class PathWalk {
 public:
  explicit PathWalk(std::vector<std::string> paths, bool take_headerless = false);
  ~PathWalk();
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;

  // The next file to read (or directory that failed), or nothing at the end.
  std::optional<WalkItem> Next();

 private:
  struct Directory;
  // Opens `path` as a directory to walk; an error item when it cannot be read.
  std::optional<WalkItem> Enter(const std::string& path, int parent_fd, const std::string& name);

  std::vector<std::string> paths_;
  bool take_headerless_;
  std::size_t next_path_ = 0;
  std::vector<std::unique_ptr<Directory>> stack_;
};

// True for a name ending in "." and `extension` (lower case), in any letter case.
bool HasExtension(std::string_view name, std::string_view extension);
// True for a name ending in ".nes", in any letter case.
bool HasNesExtension(std::string_view name);
// True for a name ending in ".unh", in any letter case.
bool HasUnhExtension(std::string_view name);

}  // namespace marvoc::info
