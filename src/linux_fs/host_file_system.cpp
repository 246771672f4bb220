// HostFileSystem: its drives, the walk from a drive's root to the directory of a name, and the
// current directories. The searches are in host_search.cpp, the operations on one file in
// host_file_calls.cpp, HostPath in host_path.cpp.
#include "linux_fs/host_file_system.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>

#include "file_system/dos_characters.h"
#include "file_system/dos_path.h"
#include "file_system/drive_variable.h"
#include "linux_fs/drive_walk.h"
#include "linux_fs/host_directory.h"
#include "linux_fs/host_errors.h"
#include "linux_fs/host_located.h"

namespace marvoc {
namespace {

// Sizes `drives_`, so any letter from 'A' to 'Z' less 'A' is a valid index into it.
constexpr int kDriveCount = 26;
// Must stay the product of the next two constants (64 * 512 = 32768): GetFreeSpace counts in this
// unit but reports the sector figures.
constexpr std::uint64_t kBytesPerUnit = 32768;
constexpr std::uint16_t kSectorsPerUnit = 64;
constexpr std::uint16_t kBytesPerSector = 512;
// The largest count a 16-bit `free_units` can hold.
constexpr std::uint64_t kMaxFreeUnits = 65535;

// The root "/" already ends in a separator: "/" and "srv" give "/srv", "/data" and "srv" give
// "/data/srv".
std::string HostChild(const std::string& directory, const std::string& host_name) {
  std::string path = directory;
  if (path != "/") path.push_back('/');
  path.append(host_name);
  return path;
}

// With the start directory "/home", "games//" becomes "/home/games"; a lone "/" keeps its slash.
std::string CleanRoot(std::string root, const std::string& start_directory) {
  if (root.empty() || root[0] != '/') root = HostChild(start_directory, root);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) != nullptr) return buffer;
  return ".";
}

// A variable set to nothing comes back as an empty string, not nullopt; the constructor treats
// both alike.
std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The outcome of a walk's failure on a directory of a path: one that leads nowhere or out of the
// drive is a missing path, like a missing directory.
FsOutcome DirectoryWalkOutcome(int error_number) {
  // Caught before the general mapping, so that a link out of the drive looks the same as a missing
  // directory.
  if (error_number == EXDEV) return FsOutcome::kPathNotFound;
  return OutcomeFromErrno(error_number, ErrnoContext::kDirectory);
}

// Finds `short_name` as a directory in the one where `walk` stands and steps into it.
FsOutcome EnterDirectory(DriveWalk& walk, std::string_view short_name) {
  HostDirectory directory;
  FsOutcome outcome = directory.Read(walk);
  if (outcome != FsOutcome::kOk) return outcome;
  // Find compares exactly, so `short_name` must already be in upper case.
  const HostEntry* entry = directory.Find(short_name);
  if (entry == nullptr) return FsOutcome::kPathNotFound;
  // `entry` and its host name point into `directory`, which must therefore outlive this call.
  const int error_number = walk.Enter(entry->host_name);
  return error_number == 0 ? FsOutcome::kOk : DirectoryWalkOutcome(error_number);
}

}  // namespace

HostFileSystem::HostFileSystem() : HostFileSystem(ProcessEnvironment, WorkingDirectory()) {}

HostFileSystem::HostFileSystem(const EnvironmentLookup& environment, std::string start_directory)
    : drives_(kDriveCount) {
  // With an empty start directory HostChild would turn "games" into "/games", a place at the
  // host's root.
  if (start_directory.empty()) start_directory.push_back('.');
  for (int i = 0; i < kDriveCount; ++i) {
    char letter = static_cast<char>('A' + i);
    std::optional<std::string> value = environment(DriveVariableName(letter));
    Drive& drive = drives_[i];
    if (value && !value->empty()) {
      drive.exists = true;
      drive.root = CleanRoot(*value, start_directory);
    } else if (letter == 'C') {
      drive.exists = true;
      drive.root = CleanRoot(start_directory, start_directory);
    }
  }
}

// Closes the handles still open; Close takes a handle out of the set first, so none is closed
// twice here.
HostFileSystem::~HostFileSystem() {
  for (FileHandle fd : open_files_) close(fd);
}

// The pointer leads into `drives_`, which is sized once in the constructor, so it stays good as
// long as this object. 'c' gives index 2.
HostFileSystem::Drive* HostFileSystem::DriveByLetter(char letter) {
  letter = UpperCaseAscii(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  Drive& drive = drives_[letter - 'A'];
  return drive.exists ? &drive : nullptr;
}

// A drive whose directory is missing does not exist; the check is made on every use, so a
// directory that appears later is found then.
FsOutcome HostFileSystem::StartAtRoot(const Drive& drive, DriveWalk& walk) {
  const int error_number = walk.Start(drive.root);
  if (error_number == ENOENT || error_number == ENOTDIR) return FsOutcome::kNoSuchDrive;
  return error_number == 0 ? FsOutcome::kOk
                           : OutcomeFromErrno(error_number, ErrnoContext::kDirectory);
}

FsOutcome HostFileSystem::CheckRoot(const Drive& drive) {
  DriveWalk walk;
  return StartAtRoot(drive, walk);
}

HostFileSystem::Drive* HostFileSystem::DriveByNumber(int drive_number) {
  // Checked before the cast to char, where a number out of range could wrap round to a letter: 259
  // would come out as 'C'.
  if (drive_number < 1 || drive_number > kDriveCount) return nullptr;
  return DriveByLetter(static_cast<char>('A' + drive_number - 1));
}

FsOutcome HostFileSystem::WalkDirectories(const Drive& drive,
                                          const std::vector<std::string>& components,
                                          DriveWalk& walk) {
  // The first failure, that of the root included, ends the loop and is returned. With no
  // components the walk stays at the root.
  FsOutcome outcome = StartAtRoot(drive, walk);
  for (const std::string& component : components) {
    if (outcome != FsOutcome::kOk) break;
    outcome =
        IsPlainComponent(component) ? EnterDirectory(walk, component) : FsOutcome::kPathNotFound;
  }
  return outcome;
}

// The last component is split off but not looked up, so the name may be of something that does not
// exist yet.
FsOutcome HostFileSystem::LocateDirectory(std::string_view full_name, Located& located) {
  if (full_name.size() < 2 || full_name[1] != ':') return FsOutcome::kPathNotFound;
  located.drive = DriveByLetter(full_name[0]);
  if (located.drive == nullptr) return FsOutcome::kNoSuchDrive;

  FullNameParts parts = SplitFullName(full_name.substr(2), located.drive->current);
  located.last = std::move(parts.last);
  located.at_root = parts.directories.empty();
  return WalkDirectories(*located.drive, parts.directories, located.walk);
}

FsOutcome HostFileSystem::Locate(std::string_view full_name, Located& located) {
  FsOutcome outcome = LocateDirectory(full_name, located);
  if (outcome != FsOutcome::kOk) return outcome;
  // Entries found later point into `located.directory`, so they last only as long as `located`
  // does and until it is read again.
  return located.directory.Read(located.walk);
}

FsOutcome HostFileSystem::LocateFile(std::string_view full_name, Located& located,
                                     FoundFile& file) {
  FsOutcome outcome = Locate(full_name, located);
  if (outcome != FsOutcome::kOk) return outcome;
  if (!IsPlainComponent(located.last)) return FsOutcome::kFileNotFound;
  file.entry = located.Entry();
  if (file.entry == nullptr) file.stand_in = stand_ins_.Find(located.walk.fd(), located.last);
  return file.entry != nullptr || file.stand_in ? FsOutcome::kOk : FsOutcome::kFileNotFound;
}

// Works on `target` and a walk of its own, and replaces the drive's current directory only at the
// end, so a failure leaves it as it was. The current drive never changes here. From GAMES\OLD,
// "..\NEW" becomes GAMES, OLD, "..", NEW and ends as GAMES\NEW.
FsOutcome HostFileSystem::SetCurrentDirectory(std::string_view path) {
  Drive* drive = nullptr;
  if (path.size() >= 2 && path[1] == ':') {
    drive = DriveByLetter(path[0]);
    path.remove_prefix(2);
  } else {
    drive = DriveByLetter(current_drive_);
  }
  if (drive == nullptr) return FsOutcome::kNoSuchDrive;
  DriveWalk walk;
  FsOutcome outcome = StartAtRoot(*drive, walk);
  // The return on an empty path also protects `path.front()` below, which needs at least one
  // character.
  if (outcome != FsOutcome::kOk || path.empty()) return outcome;

  // The target as short names, walked one directory at a time; a ".." drops the last name and
  // walks what is left again from the root.
  std::vector<std::string> target;
  std::vector<std::string_view> parts = SplitComponents(path);
  if (!IsSeparator(path.front())) {
    // These views point into `drive->current`, which must not change until the loop is done.
    parts.insert(parts.begin(), drive->current.begin(), drive->current.end());
  }
  for (std::string_view part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (target.empty()) return FsOutcome::kPathNotFound;
      target.pop_back();
      // The walk still stands in the dropped directory; WalkDirectories starts it again at the
      // root.
      outcome = WalkDirectories(*drive, target, walk);
      if (outcome != FsOutcome::kOk) return outcome;
      continue;
    }
    std::string short_name = UpperCaseAscii(EntryName(part));
    if (!IsPlainComponent(short_name)) return FsOutcome::kPathNotFound;
    outcome = EnterDirectory(walk, short_name);
    if (outcome != FsOutcome::kOk) return outcome;
    // Added only once entered, so `target` names the place where the walk stands.
    target.push_back(std::move(short_name));
  }
  if (faccessat(walk.fd(), ".", X_OK, 0) != 0) {
    return OutcomeFromErrno(errno, ErrnoContext::kDirectory);
  }
  drive->current = std::move(target);
  return FsOutcome::kOk;
}

char HostFileSystem::CurrentDrive() { return current_drive_; }

// The result has neither drive letter nor leading backslash: GAMES and OLD give "GAMES\OLD", the
// root an empty string. Only the root is checked on the host, not the current directory itself.
FsOutcome HostFileSystem::GetCurrentDirectory(int drive_number, std::string& directory) {
  Drive* drive = DriveByNumber(drive_number);
  if (drive == nullptr) return FsOutcome::kNoSuchDrive;
  FsOutcome outcome = CheckRoot(*drive);
  if (outcome != FsOutcome::kOk) return outcome;
  directory.clear();
  for (const std::string& component : drive->current) {
    if (!directory.empty()) directory += '\\';
    directory += component;
  }
  return FsOutcome::kOk;
}

FsOutcome HostFileSystem::GetFreeSpace(int drive_number, FreeSpace& space) {
  Drive* drive = DriveByNumber(drive_number);
  if (drive == nullptr) return FsOutcome::kNoSuchDrive;
  DriveWalk walk;
  FsOutcome outcome = StartAtRoot(*drive, walk);
  if (outcome != FsOutcome::kOk) return outcome;
  struct statvfs status;
  if (fstatvfs(walk.fd(), &status) != 0) {
    return OutcomeFromErrno(errno, ErrnoContext::kDirectory);
  }
  // The blocks open to unprivileged users, counted in units of `f_frsize`.
  std::uint64_t available = status.f_bavail;
  std::uint64_t fragment = status.f_frsize;
  // Stays at the maximum when the byte count would overflow 64 bits; the test below divides
  // instead of multiplying to find out, and lets a zero fragment through before the division.
  std::uint64_t units = kMaxFreeUnits;
  if (fragment == 0 || available <= std::numeric_limits<std::uint64_t>::max() / fragment) {
    // A part of a unit is dropped: 100,000 fragments of 4096 bytes give 12,500 units, while
    // 1,000,000 give 125,000, cut to 65,535 so that the cast below loses nothing.
    units = std::min(available * fragment / kBytesPerUnit, kMaxFreeUnits);
  }
  space.sectors_per_unit = kSectorsPerUnit;
  space.bytes_per_sector = kBytesPerSector;
  space.free_units = static_cast<std::uint16_t>(units);
  return FsOutcome::kOk;
}

}  // namespace marvoc
