// HostFileSystem::HostPath: which host path a full name stands for, for the diagnostic line
// after an error. It walks from the drive's root as every operation does, so the path it gives
// is the one an operation would have reached, short names and aliases turned into host names.

#include "file_system/dos_characters.h"
#include "file_system/dos_path.h"
#include "linux_fs/drive_walk.h"
#include "linux_fs/host_directory.h"
#include "linux_fs/host_file_system.h"

namespace marvoc {
namespace {

void AppendComponent(std::string& path, std::string_view component) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(component);
}

// The components from `first` on, as given, after the path found so far.
void AppendRest(std::string& path, const std::vector<std::string>& directories, std::size_t first,
                const std::string& last) {
  for (std::size_t i = first; i < directories.size(); ++i) AppendComponent(path, directories[i]);
  if (!last.empty()) AppendComponent(path, last);
}

}  // namespace

FsOutcome HostFileSystem::HostPath(std::string_view full_name, std::string& host_path) {
  host_path.clear();
  if (full_name.size() < 2 || full_name[1] != ':') return FsOutcome::kPathNotFound;
  const char letter = UpperCaseAscii(full_name[0]);
  if (letter < 'A' || letter > 'Z') return FsOutcome::kNoSuchDrive;
  const Drive& drive = drives_[letter - 'A'];
  if (!drive.exists) return FsOutcome::kNoSuchDrive;
  host_path = drive.root;

  const FullNameParts parts = SplitFullName(full_name.substr(2), drive.current);
  DriveWalk walk;
  FsOutcome outcome = StartAtRoot(drive, walk);
  if (outcome != FsOutcome::kOk) return outcome;
  for (std::size_t i = 0; i < parts.directories.size(); ++i) {
    const std::string& component = parts.directories[i];
    HostDirectory directory;
    outcome = IsPlainComponent(component) ? directory.Read(walk) : FsOutcome::kPathNotFound;
    const HostEntry* entry = outcome == FsOutcome::kOk ? directory.Find(component) : nullptr;
    if (entry == nullptr || walk.Enter(entry->host_name) != 0) {
      AppendRest(host_path, parts.directories, i, parts.last);
      return outcome == FsOutcome::kOk ? FsOutcome::kPathNotFound : outcome;
    }
    AppendComponent(host_path, entry->host_name);
  }
  if (parts.last.empty()) return FsOutcome::kOk;
  HostDirectory directory;
  outcome = directory.Read(walk);
  const HostEntry* entry = outcome == FsOutcome::kOk ? directory.Find(parts.last) : nullptr;
  AppendComponent(host_path, entry != nullptr ? entry->host_name : parts.last);
  if (outcome != FsOutcome::kOk) return outcome;
  return entry != nullptr ? FsOutcome::kOk : FsOutcome::kFileNotFound;
}

}  // namespace marvoc
