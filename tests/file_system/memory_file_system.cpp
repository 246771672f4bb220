#include "file_system/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "file_system/dos_characters.h"
#include "file_system/dos_path.h"
#include "file_system/wildcard_match.h"

namespace marvoc {

struct MemoryFileSystem::Node {
  std::string name;
  std::uint8_t attributes = 0;
  std::string contents;
  std::vector<std::shared_ptr<Node>> children;  // in creation order: the listing order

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

bool IsDriveQueryKey(std::string_view text) { return text.size() == 2 && text[1] == ':'; }

std::string DriveKey(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

}  // namespace

MemoryFileSystem::MemoryFileSystem() { AddDrive('C'); }
MemoryFileSystem::~MemoryFileSystem() = default;

// --- Set-up ---------------------------------------------------------------------------------

void MemoryFileSystem::AddDrive(char letter) {
  const int drive = UpperCaseAscii(letter) - 'A';
  if (drive < 0 || drive >= 26) throw std::logic_error("drive letter out of range");
  if (!drives_[drive]) drives_[drive] = std::make_unique<Drive>();
}

void MemoryFileSystem::SetCurrentDrive(char letter) {
  const int drive = UpperCaseAscii(letter) - 'A';
  if (drive < 0 || drive >= 26 || !drives_[drive]) throw std::logic_error("no such drive");
  current_drive_ = drive;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::MakeDirectories(const Path& path,
                                                                          std::size_t count) {
  std::shared_ptr<Node> node = drives_[path.drive]->root;
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<Node> child = node->Child(path.components[i]);
    if (!child) {
      child = std::make_shared<Node>(Node{path.components[i], attribute::kDirectory, {}, {}});
      node->children.push_back(child);
    }
    if (!child->is_directory()) throw std::logic_error("a file stands where a directory is");
    node = child;
  }
  return node;
}

void MemoryFileSystem::AddDirectory(std::string_view text, std::uint8_t attributes) {
  const Path path = MustParse(text);
  std::shared_ptr<Node> directory = MakeDirectories(path, path.components.size());
  if (!path.components.empty()) directory->attributes = attributes | attribute::kDirectory;
}

void MemoryFileSystem::AddFile(std::string_view text, std::string_view contents,
                               std::uint8_t attributes) {
  const Path path = MustParse(text);
  if (path.components.empty()) throw std::logic_error("a file needs a name");
  std::shared_ptr<Node> parent = MakeDirectories(path, path.components.size() - 1);
  const std::string& name = path.components.back();
  std::shared_ptr<Node> file = parent->Child(name);
  if (!file) {
    file = std::make_shared<Node>();
    file->name = name;
    parent->children.push_back(file);
  }
  file->attributes = attributes & ~attribute::kDirectory;
  file->contents = std::string(contents);
}

void MemoryFileSystem::SetContents(std::string_view path, std::string_view contents) {
  MustFind(path)->contents = std::string(contents);
}

void MemoryFileSystem::SetAttributes(std::string_view path, std::uint8_t attributes) {
  MustFind(path)->attributes = attributes;
}

void MemoryFileSystem::SetFreeSpace(char letter, FreeSpace space) {
  const int drive = UpperCaseAscii(letter) - 'A';
  if (drive < 0 || drive >= 26 || !drives_[drive]) throw std::logic_error("no such drive");
  drives_[drive]->free_space = space;
}

// --- Faults ---------------------------------------------------------------------------------

void MemoryFileSystem::FailNext(FsOperation operation, FsOutcome outcome) {
  next_faults_[operation].push_back(outcome);
}

void MemoryFileSystem::SetFault(FsOperation operation, std::string_view path, FsOutcome outcome) {
  const std::string key = IsDriveQueryKey(path) ? UpperCaseAscii(path) : KeyOf(path);
  path_faults_[{operation, key}] = outcome;
}

void MemoryFileSystem::ClearFaults() {
  next_faults_.clear();
  path_faults_.clear();
}

FsOutcome MemoryFileSystem::TakeFault(FsOperation operation, const std::string& key) {
  auto queued = next_faults_.find(operation);
  if (queued != next_faults_.end() && !queued->second.empty()) {
    const FsOutcome outcome = queued->second.front();
    queued->second.pop_front();
    return outcome;
  }
  auto fault = path_faults_.find({operation, key});
  return fault == path_faults_.end() ? FsOutcome::kOk : fault->second;
}

// --- Paths ----------------------------------------------------------------------------------

FsOutcome MemoryFileSystem::ParsePath(std::string_view text, Path& path) const {
  path = Path{};
  path.drive = current_drive_;
  if (text.size() >= 2 && text[1] == ':') {
    const char letter = UpperCaseAscii(text[0]);
    if (letter < 'A' || letter > 'Z') return FsOutcome::kNoSuchDrive;
    path.drive = letter - 'A';
    text.remove_prefix(2);
  }
  if (!drives_[path.drive]) return FsOutcome::kNoSuchDrive;
  if (text.empty() || !IsSeparator(text[0])) path.components = drives_[path.drive]->current;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string component = UpperCaseAscii(text.substr(start, end - start));
    if (component == "..") {
      if (path.components.empty()) return FsOutcome::kPathNotFound;
      path.components.pop_back();
    } else if (!component.empty() && component != ".") {
      path.components.push_back(component);
    }
    start = end + 1;
  }
  return FsOutcome::kOk;
}

std::string MemoryFileSystem::Key(const Path& path) {
  std::string key = DriveKey(path.drive) + "\\";
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    if (i > 0) key += '\\';
    key += path.components[i];
  }
  return key;
}

std::string MemoryFileSystem::KeyOf(std::string_view text) const {
  Path path;
  if (ParsePath(text, path) == FsOutcome::kOk) return Key(path);
  std::string key = UpperCaseAscii(text);
  std::replace(key.begin(), key.end(), '/', '\\');
  return key;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Find(const Path& path) const {
  std::shared_ptr<Node> node = drives_[path.drive]->root;
  for (const std::string& component : path.components) {
    if (!node->is_directory()) return nullptr;
    node = node->Child(component);
    if (!node) return nullptr;
  }
  return node;
}

int MemoryFileSystem::DriveNumberOf(char letter) const {
  const char upper = UpperCaseAscii(letter);
  if (upper < 'A' || upper > 'Z' || !drives_[upper - 'A']) return -1;
  return upper - 'A';
}

FsOutcome MemoryFileSystem::Locate(std::string_view full_name, Located& located) const {
  if (full_name.size() < 2 || full_name[1] != ':') return FsOutcome::kPathNotFound;
  located.drive = DriveNumberOf(full_name[0]);
  if (located.drive < 0) return FsOutcome::kNoSuchDrive;

  FullNameParts parts = SplitFullName(full_name.substr(2), drives_[located.drive]->current);
  located.last = std::move(parts.last);
  located.at_root = parts.directories.empty();

  located.directory = drives_[located.drive]->root;
  for (const std::string& component : parts.directories) {
    if (!IsPlainComponent(component)) return FsOutcome::kPathNotFound;
    std::shared_ptr<Node> child = located.directory->Child(component);
    if (!child || !child->is_directory()) return FsOutcome::kPathNotFound;
    located.directory = std::move(child);
  }
  return FsOutcome::kOk;
}

MemoryFileSystem::Path MemoryFileSystem::MustParse(std::string_view text) const {
  Path path;
  if (ParsePath(text, path) != FsOutcome::kOk) throw std::logic_error("bad test path");
  return path;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::MustFind(std::string_view text) const {
  std::shared_ptr<Node> node = Find(MustParse(text));
  if (!node) throw std::logic_error("no such test path");
  return node;
}

// --- Inspection -----------------------------------------------------------------------------

bool MemoryFileSystem::Exists(std::string_view text) const {
  Path path;
  return ParsePath(text, path) == FsOutcome::kOk && Find(path) != nullptr;
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view text) const {
  Path path;
  if (ParsePath(text, path) != FsOutcome::kOk) return std::nullopt;
  std::shared_ptr<Node> node = Find(path);
  if (!node || node->is_directory()) return std::nullopt;
  return node->contents;
}

std::optional<std::uint8_t> MemoryFileSystem::Attributes(std::string_view text) const {
  Path path;
  if (ParsePath(text, path) != FsOutcome::kOk) return std::nullopt;
  std::shared_ptr<Node> node = Find(path);
  if (!node) return std::nullopt;
  return node->attributes;
}

std::string MemoryFileSystem::CurrentDirectoryOf(char letter) const {
  const int drive = UpperCaseAscii(letter) - 'A';
  if (drive < 0 || drive >= 26 || !drives_[drive]) throw std::logic_error("no such drive");
  std::string directory;
  for (const std::string& component : drives_[drive]->current) {
    if (!directory.empty()) directory += '\\';
    directory += component;
  }
  return directory;
}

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
    std::string name = UpperCaseAscii(WithoutEmptyExtension(part));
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
  if (dot_entries_ && !located.at_root) {
    for (const char* dot : {".", ".."}) {
      if ((attribute_mask & attribute::kDirectory) && MatchesShortNamePattern(pattern, dot)) {
        cursor.entries.push_back({dot, attribute::kDirectory});
      }
    }
  }
  const std::uint8_t gated = attribute::kHidden | attribute::kSystem | attribute::kDirectory;
  for (const auto& child : located.directory->children) {
    if (child->attributes & attribute::kVolumeLabel) continue;
    if ((child->attributes & gated & ~attribute_mask) != 0) continue;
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

FsOutcome MemoryFileSystem::Open(std::string_view full_name, OpenAccess access,
                                 FileHandle& handle) {
  const std::string key = KeyOf(full_name);
  auto open = [&]() -> FsOutcome {
    if (FsOutcome fault = TakeFault(FsOperation::kOpen, key); fault != FsOutcome::kOk) {
      return fault;
    }
    Located located;
    if (FsOutcome outcome = Locate(full_name, located); outcome != FsOutcome::kOk) return outcome;
    std::shared_ptr<Node> node = located.Entry();
    if (!IsPlainComponent(located.last) || !node) return FsOutcome::kFileNotFound;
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

FsOutcome MemoryFileSystem::Create(std::string_view full_name) {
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
  if (!IsCreatableName(located.last)) return FsOutcome::kAccessDenied;
  auto file = std::make_shared<Node>();
  file->name = located.last;
  file->attributes = attribute::kArchive;
  located.directory->children.push_back(file);
  creates_.emplace_back(full_name);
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

FsOutcome MemoryFileSystem::Delete(std::string_view full_name) {
  if (FsOutcome fault = TakeFault(FsOperation::kDelete, KeyOf(full_name));
      fault != FsOutcome::kOk) {
    return fault;
  }
  Located located;
  if (FsOutcome outcome = Locate(full_name, located); outcome != FsOutcome::kOk) return outcome;
  std::shared_ptr<Node> node = located.Entry();
  if (!IsPlainComponent(located.last) || !node) return FsOutcome::kFileNotFound;
  if (node->attributes & (attribute::kHidden | attribute::kSystem)) return FsOutcome::kFileNotFound;
  if (node->is_directory() || (node->attributes & attribute::kReadOnly)) {
    return FsOutcome::kAccessDenied;
  }
  std::erase(located.directory->children, node);
  deletes_.emplace_back(full_name);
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
