#include "file_system/dos_path.h"

#include "file_system/dos_characters.h"

namespace marvoc {

std::vector<std::string_view> SplitComponents(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string_view WithoutEmptyExtension(std::string_view component) {
  if (component.size() > 1 && component.back() == '.' && component.front() != '.') {
    component.remove_suffix(1);
  }
  return component;
}

FullNameParts SplitFullName(std::string_view rest, const std::vector<std::string>& current) {
  FullNameParts parts;
  if (rest.empty() || !IsSeparator(rest.front())) {
    parts.directories = current;
  } else {
    rest.remove_prefix(1);
  }
  std::vector<std::string_view> components = SplitComponents(rest);
  parts.last = std::string(WithoutEmptyExtension(components.back()));
  components.pop_back();
  for (std::string_view component : components) {
    parts.directories.emplace_back(WithoutEmptyExtension(component));
  }
  return parts;
}

bool IsPlainComponent(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return false;
  return component.find('\0') == std::string_view::npos &&
         component.find('/') == std::string_view::npos;
}

}  // namespace marvoc
