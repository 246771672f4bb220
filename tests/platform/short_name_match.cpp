/*
 * Turns pattern and name into the same 11-byte form and compares the two position by position.
 * ToEntryForm() makes both, but a "*" is expanded only in the pattern, and only there does "?" act
 * as a wildcard; blanks stand for absent characters and must match as such. Nothing is rejected:
 * characters beyond 8 or 3 are dropped.
 */
#include "platform/short_name_match.h"

#include <array>
#include <cstddef>

namespace marvoc {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The 11-character directory-entry form: name padded to 8, extension padded to 3.
// The entries "." and ".." have no extension: their dots are the name.
std::array<char, 11> ToEntryForm(std::string_view text, bool is_pattern) {
  std::array<char, 11> form;
  form.fill(' ');
  std::size_t dot = std::string_view::npos;
  if (is_pattern || (text != "." && text != "..")) dot = text.find('.');
  std::string_view name = text.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  auto fill = [&form, is_pattern](std::string_view part, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
      if (is_pattern && part[i] == '*') {
        // The part's remaining text is ignored: "A*B.C" becomes "A", seven "?", "C" and two
        // blanks.
        for (std::size_t j = i; j < width; ++j) form[start + j] = '?';
        return;
      }
      form[start + i] = Upper(part[i]);
    }
  };
  fill(name, 0, 8);
  fill(extension, 8, 3);
  return form;
}

}  // namespace

bool MatchesShortName(std::string_view pattern, std::string_view name) {
  const std::array<char, 11> wanted = ToEntryForm(pattern, true);
  const std::array<char, 11> given = ToEntryForm(name, false);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] != '?' && wanted[i] != given[i]) return false;
  }
  return true;
}

}  // namespace marvoc
