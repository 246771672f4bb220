#pragma once
// The character rules that every reader of a DOS name follows: "\" and "/" both end a path
// component, and letters are compared in upper case, a-z only (every other byte, code page 437
// letters included, stays as it is).

#include <string>
#include <string_view>

namespace marvoc {

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

constexpr char UpperCaseAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperCaseAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseAscii(c);
  return upper;
}

}  // namespace marvoc
