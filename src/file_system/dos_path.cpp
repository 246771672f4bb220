/*
 * Takes DOS names apart and reduces each component to the entry it names. SplitComponents finds
 * the pieces and EntryName strips their padding; SplitFullName joins both with the drive's current
 * directory. Nothing here asks the disk, and unusable components are passed on, for
 * IsPlainComponent to tell apart.
 */
#include "file_system/dos_path.h"

#include "file_system/dos_characters.h"

namespace marvoc {

// The parts are views into `text`, which must outlive them.
std::vector<std::string_view> SplitComponents(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the end to push the last component, so even empty text gives one part.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string EntryName(std::string_view component) {
  if (component.empty() || component.front() == '.') return std::string(component);
  // The first dot divides the fields: "A .B.C " gives "A" and "B.C", joined as "A.B.C".
  const std::size_t dot = component.find('.');
  auto without_padding = [](std::string_view field) {
    const std::size_t end = field.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
  };
  std::string name(without_padding(component.substr(0, dot)));
  if (name.empty()) return name;  // a name field of padding alone names nothing
  if (dot != std::string_view::npos) {
    const std::string_view extension = without_padding(component.substr(dot + 1));
    if (!extension.empty()) {
      name += '.';
      name += extension;
    }
  }
  return name;
}

std::string WithEntryNames(std::string_view full_name) {
  std::string named;
  named.reserve(full_name.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i <= full_name.size(); ++i) {
    if (i == full_name.size() || IsSeparator(full_name[i])) {
      named += EntryName(full_name.substr(start, i - start));
      if (i < full_name.size()) named += full_name[i];
      start = i + 1;
    }
  }
  return named;
}

FullNameParts SplitFullName(std::string_view rest, const std::vector<std::string>& current) {
  FullNameParts parts;
  // With current directory ROMS, "A\B.NES" gives directories ROMS, A and last B.NES; "\A\B.NES"
  // starts at the root and gives only A.
  if (rest.empty() || !IsSeparator(rest.front())) {
    parts.directories = current;
  } else {
    rest.remove_prefix(1);
  }
  std::vector<std::string_view> components = SplitComponents(rest);
  // back() is valid because SplitComponents never returns an empty list.
  parts.last = EntryName(components.back());
  components.pop_back();
  for (std::string_view component : components) {
    parts.directories.push_back(EntryName(component));
  }
  return parts;
}

bool IsPlainComponent(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return false;
  return component.find('\0') == std::string_view::npos &&
         component.find('/') == std::string_view::npos;
}

}  // namespace marvoc
