#pragma once
// A place inside a drive reached through descriptors only. The walk holds the drive's root and
// every directory from it down to where it stands, each opened from the one before without
// following a symbolic link (O_PATH | O_NOFOLLOW). A link is followed by walking its target the
// same way, from the link's own directory, or from the host's "/" when the target is absolute;
// it counts only when it ends inside the root, and a ".." never steps above the root. No path is
// ever looked up again by name from the top, so an entry that another process swaps for a link
// meanwhile cannot lead the walk out of the drive.
//
// Results are errno values: 0 for done, EXDEV when a link leads out of the drive, ELOOP when
// links nest too deep, and the host's own errors (ENOENT, ENOTDIR, EACCES, EIO, ...). After a
// failure the walk's place is undefined: callers start a new one.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace marvoc {

class DriveWalk {
 public:
  DriveWalk() = default;
  ~DriveWalk();
  DriveWalk(DriveWalk&& other) noexcept;
  DriveWalk& operator=(DriveWalk&& other) noexcept;
  DriveWalk(const DriveWalk&) = delete;
  DriveWalk& operator=(const DriveWalk&) = delete;

  // Stands at the root `root_path`, a host directory (its own path may hold links: the root is
  // where the drive is, whatever way leads there).
  int Start(const std::string& root_path);
  // An independent walk standing at the same place.
  int CopyTo(DriveWalk& copy) const;

  // The directory the walk stands in, as an O_PATH descriptor for *at() calls.
  int fd() const { return fds_.back(); }

  // Steps into the entry `host_name` of the current directory: a directory, or a link that
  // leads to one inside the drive.
  int Enter(const std::string& host_name);
  // Follows the entry `host_name` of the current directory for as long as it is a link. The walk
  // then stands in the directory that holds the entry where the links end, and `final_name`
  // names that entry there ("." when the links end at a directory itself). The entry was no link
  // when it was looked at; open it with O_NOFOLLOW, so that one swapped in since is refused.
  int Resolve(const std::string& host_name, std::string& final_name);

 private:
  void Clear();
  int StepUp();
  int StepInto(const std::string& host_name);
  int Push(int fd, const struct stat& status);
  int RestartAtHostRoot();
  int WalkTargetDirectories(const std::string& target, std::string& last);
  int Settle();

  static constexpr std::size_t kOutside = static_cast<std::size_t>(-1);
  std::vector<int> fds_;          // from the first directory held down to the current one
  std::size_t root_index_ = 0;    // where the root is in fds_; kOutside while an absolute
                                  // link's target is walked outside the root
  dev_t root_device_ = 0;
  ino_t root_inode_ = 0;
  int links_followed_ = 0;
};

}  // namespace marvoc
