// The in-memory file system's set-up, faults, paths and inspection; its FileSystem operations
// are in memory_file_system.cpp.
#include <algorithm>
#include <stdexcept>

#include "file_system/dos_characters.h"
#include "file_system/dos_path.h"
#include "file_system/memory_file_system.h"
#include "file_system/memory_file_system_nodes.h"

namespace marvoc {
namespace {

bool IsDriveQueryKey(std::string_view text) { return text.size() == 2 && text[1] == ':'; }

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

void MemoryFileSystem::ReplaceFile(std::string_view text, std::string_view contents) {
  const Path path = MustParse(text);
  std::shared_ptr<Node> parent = MakeDirectories(path, path.components.size() - 1);
  std::erase_if(parent->children, [&](const std::shared_ptr<Node>& child) {
    return child->name == path.components.back();
  });
  AddFile(text, contents, attribute::kArchive);
}

void MemoryFileSystem::SetWritable(std::string_view path, bool writable) {
  std::shared_ptr<Node> directory = MustFind(path);
  if (!directory->is_directory()) throw std::logic_error("not a directory");
  directory->writable = writable;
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
  next_actions_.clear();
  path_faults_.clear();
}

void MemoryFileSystem::BeforeNext(FsOperation operation, std::function<void()> action) {
  next_actions_[operation] = std::move(action);
}

FsOutcome MemoryFileSystem::TakeFault(FsOperation operation, const std::string& key) {
  if (auto action = next_actions_.extract(operation)) action.mapped()();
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

bool MemoryFileSystem::IsHeld(std::string_view text) const {
  Path path;
  if (ParsePath(text, path) != FsOutcome::kOk) return false;
  const std::shared_ptr<Node> node = Find(path);
  return node != nullptr && node->held;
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

}  // namespace marvoc
