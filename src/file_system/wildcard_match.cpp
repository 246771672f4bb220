#include "file_system/wildcard_match.h"

#include <array>

#include "file_system/dos_characters.h"

namespace marvoc {
namespace {

using Fields = std::array<char, 11>;  // 8 name characters, then 3 extension characters

void Spread(std::string_view text, Fields& fields, std::size_t start, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    if (i >= text.size()) break;
    if (text[i] == '*') {
      for (std::size_t j = i; j < width; ++j) fields[start + j] = '?';
      return;
    }
    fields[start + i] = UpperCaseAscii(text[i]);
  }
}

Fields SpreadName(std::string_view name) {
  Fields fields;
  fields.fill(' ');
  // The directory's own entries keep their dots in the name field.
  if (name == "." || name == "..") {
    Spread(name, fields, 0, 8);
    return fields;
  }
  std::size_t dot = name.find('.');
  Spread(name.substr(0, dot), fields, 0, 8);
  if (dot != std::string_view::npos) Spread(name.substr(dot + 1), fields, 8, 3);
  return fields;
}

}  // namespace

bool MatchesShortNamePattern(std::string_view pattern, std::string_view short_name) {
  Fields wanted = SpreadName(pattern);
  Fields have = SpreadName(short_name);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] != '?' && wanted[i] != have[i]) return false;
  }
  return true;
}

}  // namespace marvoc
