#include "files/resolve_file_name.h"

#include <cstring>

#include "file_system/dos_characters.h"
#include "files/outcome_errors.h"
#include "runtime/run_time_error.h"

namespace marvoc {
namespace {

bool IsRefused(char c) {
  return static_cast<unsigned char>(c) < 32 || c == '"' ||
         (c != '\0' && std::strchr("+,:;<=>[]|", c) != nullptr);
}

// Builds the full name character by character, keeping the state of the component in progress.
class NameBuilder {
 public:
  explicit NameBuilder(std::string prefix) : full_(std::move(prefix)), start_(full_.size()) {}

  void Add(char c) {
    if (IsRefused(c)) Refuse();
    if (IsSeparator(c)) {
      EndComponent(c);
      return;
    }
    if (c == '*' || c == '?') wildcard_ = true;
    if (leading_dots_ > 0 || (c == '.' && Empty())) {
      AddToDotComponent(c);
      return;
    }
    if (c == '.') {
      if (extension_started_) Refuse();
      extension_started_ = true;
      Append('.');
      return;
    }
    if (!extension_started_) {
      if (name_length_ < 8) {
        ++name_length_;
        Append(c);
        return;
      }
      // A ninth name character starts the extension.
      extension_started_ = true;
      Append('.');
    }
    if (extension_length_ < 3) {
      ++extension_length_;
      Append(c);
    }
  }

  // A "." or ".." left at the end counts as if a separator followed it.
  ResolvedName Finish() {
    if (leading_dots_ > 0) RemoveDotComponent();
    return ResolvedName{full_, wildcard_, start_};
  }

 private:
  bool Empty() const { return full_.size() == start_; }

  [[noreturn]] static void Refuse() { RaiseRunTimeError(error::kBadFileName); }

  void Append(char c) {
    if (full_.size() + 1 > kMaxFullNameLength) Refuse();
    full_ += c;
  }

  void AddToDotComponent(char c) {
    if (c != '.' || leading_dots_ == 2) Refuse();
    ++leading_dots_;
    Append('.');
  }

  void EndComponent(char separator) {
    if (leading_dots_ > 0) {
      RemoveDotComponent();
      return;
    }
    Append(separator);
    StartComponent(full_.size());
  }

  // "." goes with its separator; ".." takes the component before it too.
  void RemoveDotComponent() {
    std::size_t new_start = start_;
    if (leading_dots_ == 2) {
      // start_ - 1 is the separator in front of "..": the one before it bounds the component
      // that ".." removes. The root separator after "X:" has nothing before it to remove.
      if (start_ < 4) Refuse();
      const std::size_t previous = full_.find_last_of("\\/", start_ - 2);
      if (previous == std::string::npos || previous < 2) Refuse();
      new_start = previous + 1;
    }
    full_.resize(new_start);
    StartComponent(new_start);
  }

  void StartComponent(std::size_t start) {
    start_ = start;
    name_length_ = 0;
    extension_length_ = 0;
    extension_started_ = false;
    leading_dots_ = 0;
    wildcard_ = false;
  }

  std::string full_;
  std::size_t start_;
  int name_length_ = 0;
  int extension_length_ = 0;
  bool extension_started_ = false;
  int leading_dots_ = 0;
  bool wildcard_ = false;
};

std::string DrivePrefix(FileSystem& file_system, std::string_view& name) {
  char letter;
  if (name.size() >= 2 && name[1] == ':') {
    letter = UpperCaseAscii(name[0]);
    name.remove_prefix(2);
  } else {
    letter = file_system.CurrentDrive();
  }
  std::string prefix{letter, ':'};
  if (!name.empty() && IsSeparator(name[0])) return prefix;

  std::string directory;
  const FsOutcome outcome = file_system.GetCurrentDirectory(letter - 'A' + 1, directory);
  if (outcome != FsOutcome::kOk) RaiseFailure(FileOperation::kDriveQuery, outcome);
  prefix += '\\';
  prefix += directory;
  if (!directory.empty()) prefix += '\\';
  return prefix;
}

}  // namespace

ResolvedName ResolveFileName(FileSystem& file_system, std::string_view name) {
  const std::string_view given = name;
  NameBuilder builder(DrivePrefix(file_system, name));
  for (char c : name) builder.Add(UpperCaseAscii(c));
  ResolvedName resolved = builder.Finish();
  NoteResolvedName(given, resolved.full_name);
  return resolved;
}

}  // namespace marvoc
