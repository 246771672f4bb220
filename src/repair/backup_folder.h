#pragma once
// Where a --fix-headers --write run keeps the old files: the folder --backup names (made when
// missing, with the folders missing above it), or a new `marvoc-backup-YYYYMMDD-HHMMSS` in the current directory (`-N` added
// when that is taken), made at the first image written so that a run that writes nothing
// leaves no folder behind. Inside it each image keeps its path relative to the PATH it was
// found under (a PATH that is a file: its name); with several PATHs each has a subfolder of
// its own, named after the PATH's last part (`-N` added when two are alike). The folder holds
// an empty hidden `.marvoc-backup`, by which later runs know it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "repair/header_replacer.h"
#include "repair/unique_fd.h"

namespace marvoc::repair {

class BackupFolder {
 public:
  // `requested`: --backup's folder, or empty for a new one here.
  BackupFolder(std::string requested, const std::vector<std::string>& paths);

  // Opens the folder, making it the first time; empty, or why it cannot be had.
  std::string Open();
  // The place for the old file of `image_path` (a path the walk of the PATHs gave). Open first.
  BackupPlace PlaceFor(const std::string& image_path) const;
  // The backup folder (this run's or an earlier one's, known by the hidden mark `.marvoc-backup`
  // each holds) that `path`, a path the walk gave, lies in below its PATH; nothing for a path
  // in no backup folder. A backup folder inside a PATH is never taken for images to put right.
  std::optional<std::string> BackupAbove(const std::string& path);
  // The folder's path once opened (for what is said).
  const std::string& path() const { return path_; }

 private:
  std::string requested_;
  std::vector<std::string> paths_;
  std::vector<std::string> subfolders_;  // one per PATH when there are several
  std::string path_;
  std::string error_;
  UniqueFd fd_;
  std::map<std::string, bool> marked_;  // folders below the PATHs -> holds the mark
};

// The path of `image_path` below `root` (a PATH as given), or its name when `root` is the
// image itself; empty when it is not below `root`.
std::string RelativePath(const std::string& root, const std::string& image_path);

}  // namespace marvoc::repair
