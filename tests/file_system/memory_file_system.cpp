#include "file_system/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "file_system/dos_characters.h"
#include "file_system/dos_path.h"
#include "file_system/memory_file_system_nodes.h"
#include "file_system/search_rules.h"
#include "file_system/wildcard_match.h"

namespace marvoc {
namespace {

// The names Create makes, as a host makes them: an upper-case 8.3 name (1-8 characters, then
// optionally a dot and 1-3 more) with no wildcard and no refused character.
bool IsCreatableName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name != UpperCaseAscii(name)) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32) return false;
  }
  if (name.find_first_of("\"*+,:;<=>?[]|") != std::string_view::npos) return false;
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= 8;
  const std::string_view extension = name.substr(dot + 1);
  return dot <= 8 && !extension.empty() && extension.size() <= 3 &&
         extension.find('.') == std::string_view::npos;
}

}  // namespace

// --- FileSystem -----------------------------------------------------------------------------

FsOutcome MemoryFileSystem::SetCurrentDirectory(std::string_view text) {
  directory_changes_.emplace_back(text);
  if (FsOutcome fault = TakeFault(FsOperation::kSetCurrentDirectory, KeyOf(text));
      fault != FsOutcome::kOk) {
    return fault;
  }
  int drive = current_drive_;
  if (text.size() >= 2 && text[1] == ':') {
    drive = DriveNumberOf(text[0]);
    text.remove_prefix(2);
  }
  if (drive < 0) return FsOutcome::kNoSuchDrive;
  if (text.empty()) return FsOutcome::kOk;

  // Each component is looked up in turn, as a host walks it: a ".." steps back only from a
  // directory that was found.
  std::vector<std::string> target;
  std::vector<std::shared_ptr<Node>> directories{drives_[drive]->root};
  std::vector<std::string_view> parts = SplitComponents(text);
  if (!IsSeparator(text.front())) {
    for (const std::string& component : drives_[drive]->current) {
      target.push_back(component);
      directories.push_back(directories.back()->Child(component));
    }
  }
  for (std::string_view part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (target.empty()) return FsOutcome::kPathNotFound;
      target.pop_back();
      directories.pop_back();
      continue;
    }
    std::string name = UpperCaseAscii(EntryName(part));
    if (!IsPlainComponent(name)) return FsOutcome::kPathNotFound;
    std::shared_ptr<Node> child = directories.back()->Child(name);
    if (!child || !child->is_directory()) return FsOutcome::kPathNotFound;
    target.push_back(std::move(name));
    directories.push_back(std::move(child));
  }
  drives_[drive]->current = std::move(target);
  return FsOutcome::kOk;
}

char MemoryFileSystem::CurrentDrive() { return static_cast<char>('A' + current_drive_); }

FsOutcome MemoryFileSystem::GetCurrentDirectory(int drive_number, std::string& directory) {
  if (drive_number < 1 || drive_number > 26) return FsOutcome::kNoSuchDrive;
  const int drive = drive_number - 1;
  if (FsOutcome fault = TakeFault(FsOperation::kGetCurrentDirectory, DriveKey(drive));
      fault != FsOutcome::kOk) {
    return fault;
  }
  if (!drives_[drive]) return FsOutcome::kNoSuchDrive;
  directory = CurrentDirectoryOf(static_cast<char>('A' + drive));
  return FsOutcome::kOk;
}

FsOutcome MemoryFileSystem::FindFirst(std::string_view full_name, std::uint8_t attribute_mask,
                                      FindCursor& cursor, DirectoryEntry& entry) {
  ++find_first_calls_;
  if (FsOutcome fault = TakeFault(FsOperation::kFindFirst, KeyOf(full_name));
      fault != FsOutcome::kOk) {
    return fault;
  }
  cursor = FindCursor{};
  Located located;
  if (FsOutcome outcome = Locate(full_name, located); outcome != FsOutcome::kOk) return outcome;
  const std::string& pattern = located.last;
  if (pattern.empty()) return FsOutcome::kNoMoreEntries;
  if (dot_entries_ && !located.at_root) AddOwnEntries(pattern, attribute_mask, cursor.entries);
  for (const auto& child : located.directory->children) {
    if (!IsAdmittedBySearch(child->attributes, attribute_mask)) continue;
    if (!MatchesShortNamePattern(pattern, child->name)) continue;
    cursor.entries.push_back({child->name, child->attributes});
  }
  if (cursor.entries.empty()) return FsOutcome::kNoMoreEntries;
  entry = cursor.entries[0];
  cursor.next = 1;
  return FsOutcome::kOk;
}

FsOutcome MemoryFileSystem::FindNext(FindCursor& cursor, DirectoryEntry& entry) {
  if (FsOutcome fault = TakeFault(FsOperation::kFindNext, ""); fault != FsOutcome::kOk) {
    return fault;
  }
  if (cursor.next >= cursor.entries.size()) return FsOutcome::kNoMoreEntries;
  entry = cursor.entries[cursor.next++];
  return FsOutcome::kOk;
}

FsOutcome MemoryFileSystem::GetFreeSpace(int drive_number, FreeSpace& space) {
  if (drive_number < 1 || drive_number > 26) return FsOutcome::kNoSuchDrive;
  const int drive = drive_number - 1;
  if (FsOutcome fault = TakeFault(FsOperation::kGetFreeSpace, DriveKey(drive));
      fault != FsOutcome::kOk) {
    return fault;
  }
  if (!drives_[drive]) return FsOutcome::kNoSuchDrive;
  space = drives_[drive]->free_space;
  return FsOutcome::kOk;
}

FsOutcome MemoryFileSystem::LocateFile(FsOperation operation, std::string_view full_name,
                                       Located& located, std::shared_ptr<Node>& node) {
  if (FsOutcome fault = TakeFault(operation, KeyOf(full_name)); fault != FsOutcome::kOk) {
    return fault;
  }
  if (FsOutcome outcome = Locate(full_name, located); outcome != FsOutcome::kOk) return outcome;
  node = located.Entry();
  return IsPlainComponent(located.last) && node ? FsOutcome::kOk : FsOutcome::kFileNotFound;
}

FsOutcome MemoryFileSystem::Open(std::string_view full_name, OpenAccess access,
                                 FileHandle& handle) {
  const std::string key = KeyOf(full_name);
  auto open = [&]() -> FsOutcome {
    Located located;
    std::shared_ptr<Node> node;
    if (FsOutcome outcome = LocateFile(FsOperation::kOpen, full_name, located, node);
        outcome != FsOutcome::kOk) {
      return outcome;
    }
    if (node->is_directory()) return FsOutcome::kIsDirectory;
    if ((node->attributes & attribute::kReadOnly) && access != OpenAccess::kReadOnly) {
      return FsOutcome::kAccessDenied;
    }
    if (handles_.size() >= handle_limit_) return FsOutcome::kTooManyHandles;
    handle = next_handle_++;
    handles_[handle] = Handle{node, access, key};
    return FsOutcome::kOk;
  };
  const FsOutcome outcome = open();
  opens_.push_back({std::string(full_name), access, outcome});
  return outcome;
}

FsOutcome MemoryFileSystem::Create(std::string_view full_name, FileIdentity& made) {
  if (FsOutcome fault = TakeFault(FsOperation::kCreate, KeyOf(full_name));
      fault != FsOutcome::kOk) {
    return fault;
  }
  Located located;
  if (FsOutcome outcome = Locate(full_name, located); outcome != FsOutcome::kOk) return outcome;
  if (std::shared_ptr<Node> existing = located.Entry()) {
    // Left as it is when it is a file already.
    return existing->attributes & (attribute::kDirectory | attribute::kSystem)
               ? FsOutcome::kAccessDenied
               : FsOutcome::kFileExists;
  }
  if (!IsCreatableName(located.last) || !located.directory->writable) {
    return FsOutcome::kAccessDenied;
  }
  auto file = std::make_shared<Node>();
  file->name = located.last;
  file->attributes = attribute::kArchive;
  file->held = true;
  located.directory->children.push_back(file);
  creates_.emplace_back(full_name);
  made = file->identity();
  return FsOutcome::kOk;
}

FsOutcome MemoryFileSystem::Identify(FileHandle handle, FileIdentity& identity) {
  auto open = handles_.find(handle);
  if (open == handles_.end()) return FsOutcome::kAccessDenied;
  identity = open->second.node->identity();
  return FsOutcome::kOk;
}

FsOutcome MemoryFileSystem::ReadAt(FileHandle handle, std::uint64_t offset,
                                   std::span<std::uint8_t> buffer, std::size_t& got) {
  ++read_calls_;
  got = 0;
  auto open = handles_.find(handle);
  if (open == handles_.end()) return FsOutcome::kAccessDenied;
  if (FsOutcome fault = TakeFault(FsOperation::kReadAt, open->second.key);
      fault != FsOutcome::kOk) {
    return fault;
  }
  if (open->second.access == OpenAccess::kWriteOnly) return FsOutcome::kAccessDenied;
  const std::string& contents = open->second.node->contents;
  if (offset >= contents.size()) return FsOutcome::kOk;
  got = std::min<std::size_t>(buffer.size(), contents.size() - offset);
  std::memcpy(buffer.data(), contents.data() + offset, got);
  return FsOutcome::kOk;
}

FsOutcome MemoryFileSystem::Close(FileHandle handle) {
  auto open = handles_.find(handle);
  if (open == handles_.end()) return FsOutcome::kAccessDenied;
  if (FsOutcome fault = TakeFault(FsOperation::kClose, open->second.key); fault != FsOutcome::kOk) {
    return fault;
  }
  handles_.erase(open);
  return FsOutcome::kOk;
}

void MemoryFileSystem::Remove(std::string_view full_name, Located& located,
                              const std::shared_ptr<Node>& node) {
  std::erase(located.directory->children, node);
  deletes_.emplace_back(full_name);
}

FsOutcome MemoryFileSystem::Delete(std::string_view full_name) {
  Located located;
  std::shared_ptr<Node> node;
  if (FsOutcome outcome = LocateFile(FsOperation::kDelete, full_name, located, node);
      outcome != FsOutcome::kOk) {
    return outcome;
  }
  if (node->attributes & (attribute::kHidden | attribute::kSystem)) return FsOutcome::kFileNotFound;
  if (node->is_directory() || (node->attributes & attribute::kReadOnly) ||
      !located.directory->writable) {
    return FsOutcome::kAccessDenied;
  }
  Remove(full_name, located, node);
  return FsOutcome::kOk;
}

FsOutcome MemoryFileSystem::DeleteCreated(std::string_view full_name, const FileIdentity& made) {
  Located located;
  std::shared_ptr<Node> node;
  if (FsOutcome outcome = LocateFile(FsOperation::kDelete, full_name, located, node);
      outcome != FsOutcome::kOk) {
    return outcome;
  }
  // Held in memory: forgetting it needs no permission on the directory.
  if (node->identity() != made) return FsOutcome::kFileNotFound;
  Remove(full_name, located, node);
  return FsOutcome::kOk;
}

// --- Host paths -----------------------------------------------------------------------------

void MemoryFileSystem::SetHostRoot(char letter, std::string root) {
  host_roots_[UpperCaseAscii(letter)] = std::move(root);
}

FsOutcome MemoryFileSystem::HostPath(std::string_view full_name, std::string& host_path) {
  host_path.clear();
  if (full_name.size() < 2 || full_name[1] != ':') return FsOutcome::kPathNotFound;
  const int drive = DriveNumberOf(full_name[0]);
  if (drive < 0) return FsOutcome::kNoSuchDrive;
  const char letter = static_cast<char>('A' + drive);
  const auto root = host_roots_.find(letter);
  host_path = root != host_roots_.end() ? root->second
                                        : std::string("/drive-") + static_cast<char>(letter + 32);

  FullNameParts parts = SplitFullName(full_name.substr(2), drives_[drive]->current);
  if (!parts.last.empty()) parts.directories.push_back(parts.last);
  std::shared_ptr<Node> node = drives_[drive]->root;
  for (std::size_t i = 0; i < parts.directories.size(); ++i) {
    host_path += "/" + parts.directories[i];
    if (node == nullptr) continue;  // below a missing component: as given
    node = node->is_directory() && IsPlainComponent(parts.directories[i])
               ? node->Child(parts.directories[i])
               : nullptr;
  }
  if (node != nullptr) return FsOutcome::kOk;
  // Which component was missing decides: the last one alone, or a directory on the way.
  std::shared_ptr<Node> parent = drives_[drive]->root;
  for (std::size_t i = 0; i + 1 < parts.directories.size(); ++i) {
    parent = parent->is_directory() ? parent->Child(parts.directories[i]) : nullptr;
    if (parent == nullptr || !parent->is_directory()) return FsOutcome::kPathNotFound;
  }
  return parts.last.empty() ? FsOutcome::kPathNotFound : FsOutcome::kFileNotFound;
}

}  // namespace marvoc
