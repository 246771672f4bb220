// Name resolution on any typed name, and on names built from components against a simple
// model of directories.
//
// The first byte picks the form: even takes the rest as the typed name; odd builds a name from
// the input's choices (drive, current directory, absolute or not, components among 8.3 names,
// "." and "..", either separator) and predicts the result with a stack of directories.
// Properties: a resolved name starts with its drive letter, ":" and a separator, so it never
// leaves its drive; it holds no "." or ".." component, no lower-case letter and no refused
// character, at most 129 characters, and 8.3 components; the last component starts after the
// last separator and carries the wildcard flag when it holds "*" or "?"; resolving it again
// gives it unchanged. Built names resolve to the model's directories, and a ".." above the
// root is refused with "Bad file name". Only "Bad file name" and "Device unavailable" refuse.

#include <array>
#include <string>
#include <vector>

#include "file_system/dos_characters.h"
#include "file_system/memory_file_system.h"
#include "files/resolve_file_name.h"
#include "fuzz_support.h"
#include "runtime/run_time_error.h"

namespace marvoc::fuzz {
namespace {

constexpr std::array<std::string_view, 7> kNames = {"ROMS",     "A",     "GAME.NES", "X.Y",
                                                    "LONGNAME", "SUB~1", "Z1"};

bool IsRefused(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

std::vector<std::string_view> Components(std::string_view full_name) {
  std::vector<std::string_view> parts;
  std::size_t start = 3;
  while (start <= full_name.size()) {
    std::size_t end = start;
    while (end < full_name.size() && !IsSeparator(full_name[end])) ++end;
    parts.push_back(full_name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void CheckResolved(FileSystem& fs, std::string_view typed, const ResolvedName& resolved) {
  const std::string& full = resolved.full_name;
  const std::string shown_text = Printable(typed);
  const char* shown = shown_text.c_str();
  const char expected_drive =
      typed.size() >= 2 && typed[1] == ':' ? UpperCaseAscii(typed[0]) : fs.CurrentDrive();
  FUZZ_CHECK(
      full.size() >= 3 && full[0] == expected_drive && full[1] == ':' && IsSeparator(full[2]),
      "'%s' resolved to '%s', not at the root of drive %c", shown, Printable(full).c_str(),
      expected_drive);
  FUZZ_CHECK(full.size() <= kMaxFullNameLength, "'%s' resolved to %zu characters", shown,
             full.size());
  for (std::size_t i = 2; i < full.size(); ++i) {
    FUZZ_CHECK(!(full[i] >= 'a' && full[i] <= 'z') && !IsRefused(full[i]),
               "'%s' resolved to '%s' with character 0x%02X", shown, Printable(full).c_str(),
               static_cast<unsigned char>(full[i]));
  }
  for (const std::string_view part : Components(full)) {
    const std::size_t dot = part.find('.');
    const std::string_view name = part.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
    FUZZ_CHECK(part.empty() || (!name.empty() && name.size() <= 8 && extension.size() <= 3 &&
                                extension.find('.') == std::string_view::npos),
               "'%s' resolved to '%s' with component '%s'", shown, Printable(full).c_str(),
               Printable(part).c_str());
  }
  FUZZ_CHECK(resolved.last_component >= 3 && resolved.last_component <= full.size() &&
                 IsSeparator(full[resolved.last_component - 1]) &&
                 full.find_first_of("\\/", resolved.last_component) == std::string::npos,
             "'%s' -> '%s': last component at %zu", shown, Printable(full).c_str(),
             resolved.last_component);
  const std::string_view last = std::string_view(full).substr(resolved.last_component);
  if (last.find_first_of("*?") != std::string_view::npos) {
    FUZZ_CHECK(resolved.has_wildcard, "'%s' -> '%s': wildcard not flagged", shown,
               Printable(full).c_str());
  }
  const ResolvedName again = ResolveFileName(fs, full);
  FUZZ_CHECK(again.full_name == full && again.last_component == resolved.last_component,
             "'%s' -> '%s' resolved again to '%s'", shown, Printable(full).c_str(),
             Printable(again.full_name).c_str());
}

void SetUp(MemoryFileSystem& fs) {
  fs.AddDrive('D');
  for (const char drive : {'C', 'D'}) {
    std::string path{drive, ':'};
    for (const std::string_view name : {"ROMS", "A", "X.Y"}) {
      path += '\\';
      path += name;
      fs.AddDirectory(path);
    }
  }
}

// Typed bytes: only the general properties.
void TypedName(InputReader& input) {
  MemoryFileSystem fs;
  SetUp(fs);
  const int depth = input.Range(0, 3);
  std::string current = input.Bool() ? "D:" : "C:";
  for (int i = 0; i < depth; ++i) current += i == 0 ? "ROMS" : i == 1 ? "\\A" : "\\X.Y";
  if (depth > 0) fs.SetCurrentDirectory(current);
  const std::string typed = input.Rest();
  try {
    CheckResolved(fs, typed, ResolveFileName(fs, typed));
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(error.number() == error::kBadFileName || error.number() == error::kDeviceUnavailable,
               "'%s' raised error %d", Printable(typed).c_str(), error.number());
  }
}

// A name made of known components, checked against a stack of directory names.
void BuiltName(InputReader& input) {
  MemoryFileSystem fs;
  SetUp(fs);
  const char drive = input.Bool() ? 'D' : 'C';
  std::vector<std::string> stack;
  const int depth = input.Range(0, 3);
  std::string current{drive, ':'};
  for (int i = 0; i < depth; ++i) {
    const std::string name = i == 0 ? "ROMS" : i == 1 ? "A" : "X.Y";
    current += '\\' + name;
    stack.push_back(name);
  }
  fs.SetCurrentDirectory(current);
  if (input.Bool()) fs.SetCurrentDrive(drive);

  std::string typed;
  if (fs.CurrentDrive() != drive || input.Bool()) typed += std::string{drive, ':'};
  if (input.Bool()) {
    typed += input.Bool() ? '/' : '\\';
    stack.clear();
  }
  bool leaves_root = false;
  const int count = input.Range(0, 10);
  for (int i = 0; i < count; ++i) {
    if (i > 0) typed += input.Bool() ? '/' : '\\';
    const int choice = input.Range(0, static_cast<int>(kNames.size()) + 1);
    if (choice == static_cast<int>(kNames.size())) {
      typed += '.';
    } else if (choice == static_cast<int>(kNames.size()) + 1) {
      typed += "..";
      if (stack.empty()) leaves_root = true;
      if (!stack.empty()) stack.pop_back();
    } else {
      std::string name(kNames[choice]);
      if (input.Bool()) {
        for (char& c : name)
          c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;  // typed in lower case
      }
      typed += name;
      stack.push_back(std::string(kNames[choice]));
    }
  }
  if (count > 0 && input.Bool()) typed += '\\';

  try {
    const ResolvedName resolved = ResolveFileName(fs, typed);
    FUZZ_CHECK(!leaves_root, "'%s' went above the root and resolved to '%s'", typed.c_str(),
               resolved.full_name.c_str());
    CheckResolved(fs, typed, resolved);
    std::vector<std::string> got;
    for (const std::string_view part : Components(resolved.full_name)) {
      if (!part.empty()) got.emplace_back(part);
    }
    FUZZ_CHECK(got == stack, "'%s' resolved to '%s', not to the model's directory", typed.c_str(),
               resolved.full_name.c_str());
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(leaves_root && error.number() == error::kBadFileName, "'%s' raised error %d",
               typed.c_str(), error.number());
  }
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marvoc::fuzz::InputReader input(data, size);
  if (input.Bool()) {
    marvoc::fuzz::BuiltName(input);
  } else {
    marvoc::fuzz::TypedName(input);
  }
  return 0;
}
