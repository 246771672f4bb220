// 8.3 wildcard matching on any pattern and name.
//
// The input is a pattern and a name separated by the first NUL byte (without one, the name is
// derived from the pattern). Properties: "*.*" and "????????.???" match every name; letters
// match without regard to case on either side; between valid short names a pattern without
// wildcards matches exactly the same name (so opening by a short name finds one entry); a
// valid name matches itself with any of its characters turned into "?" and its name or
// extension cut short by "*"; "*" alone matches exactly the names without an extension.
// Entry names: taking a component's entry name again changes nothing, never makes a dot
// component of another one, and a pattern matches what its entry name matches, so a search and
// an open of the same typed name agree on the entry.

#include <string>

#include "file_system/dos_characters.h"
#include "file_system/dos_path.h"
#include "file_system/wildcard_match.h"
#include "fuzz_support.h"
#include "linux_fs/short_names.h"

namespace marvoc::fuzz {
namespace {

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void Check(std::string_view pattern, std::string_view name, std::uint8_t seed) {
  const std::string p = Printable(pattern);
  const std::string n = Printable(name);
  FUZZ_CHECK(MatchesShortNamePattern("*.*", name) && MatchesShortNamePattern("????????.???", name),
             "'%s' escaped the match-all patterns", n.c_str());
  const bool matches = MatchesShortNamePattern(pattern, name);
  FUZZ_CHECK(MatchesShortNamePattern(LowerCase(pattern), name) == matches &&
                 MatchesShortNamePattern(UpperCaseAscii(pattern), name) == matches &&
                 MatchesShortNamePattern(pattern, LowerCase(name)) == matches,
             "'%s' against '%s' depends on letter case", p.c_str(), n.c_str());
  const std::string entry = EntryName(pattern);
  FUZZ_CHECK(EntryName(entry) == entry, "the entry name of '%s' is '%s', then '%s'", p.c_str(),
             Printable(entry).c_str(), Printable(EntryName(entry)).c_str());
  FUZZ_CHECK(pattern.starts_with('.') || !entry.starts_with('.'),
             "'%s' became the dot component '%s'", p.c_str(), Printable(entry).c_str());
  if (!entry.empty()) {
    FUZZ_CHECK(MatchesShortNamePattern(entry, name) == matches, "'%s' and its entry name '%s' %s",
               p.c_str(), Printable(entry).c_str(), "disagree on a name");
  }
  if (!IsValidShortName(name)) return;
  const std::string upper_name = UpperCaseAscii(name);

  if (IsValidShortName(pattern)) {
    FUZZ_CHECK(matches == (UpperCaseAscii(pattern) == upper_name), "short name '%s' %s '%s'",
               p.c_str(), matches ? "matched" : "missed", n.c_str());
  }
  FUZZ_CHECK(MatchesShortNamePattern("*", name) == (name.find('.') == std::string_view::npos),
             "'*' against '%s'", n.c_str());

  // Wildcards put into the name itself, chosen by the seed.
  std::string masked = upper_name;
  for (std::size_t i = 0; i < masked.size(); ++i) {
    if (masked[i] != '.' && ((seed >> (i % 8)) & 1) != 0) masked[i] = '?';
  }
  FUZZ_CHECK(MatchesShortNamePattern(masked, name), "'%s' missed '%s'", Printable(masked).c_str(),
             n.c_str());
  const std::size_t dot = upper_name.find('.');
  const std::string base = upper_name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : upper_name.substr(dot + 1);
  const std::size_t base_cut = seed % (base.size() + 1);
  const std::size_t extension_cut = (seed / 16) % (extension.size() + 1);
  const std::string starred =
      base.substr(0, base_cut) + "*." + extension.substr(0, extension_cut) + "*";
  FUZZ_CHECK(MatchesShortNamePattern(starred, name), "'%s' missed '%s'", Printable(starred).c_str(),
             n.c_str());
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::uint8_t seed = size > 0 ? data[size - 1] : 0;
  if (split == std::string_view::npos) {
    marvoc::fuzz::Check(input, input.substr(0, size / 2), seed);
  } else {
    marvoc::fuzz::Check(input.substr(0, split), input.substr(split + 1), seed);
  }
  return 0;
}
