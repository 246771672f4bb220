// Short names for any set of host names in one directory.
//
// The input is the directory's host names separated by "/" (a host name cannot hold "/" or
// NUL; empty pieces, ".", ".." and NUL bytes are left out). Properties: one short name per
// host name, all different; each is upper case and a valid short name that name resolution
// gives back unchanged, without a wildcard, so it can be typed; no short name's pattern
// matches another one, so opening by a short name finds exactly its entry; a valid host name
// keeps its upper-case form unless an earlier name took it, and every other name gets an
// alias with "~" and a number; the same names give the same short names on every run.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "file_system/dos_characters.h"
#include "file_system/memory_file_system.h"
#include "file_system/wildcard_match.h"
#include "files/resolve_file_name.h"
#include "fuzz_support.h"
#include "linux_fs/short_names.h"

namespace marvoc::fuzz {
namespace {

std::vector<std::string> HostNames(std::string_view input) {
  std::set<std::string> names;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('/', start);
    if (end == std::string_view::npos) end = input.size();
    std::string name(input.substr(start, end - start));
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    if (!name.empty() && name != "." && name != "..") names.insert(name);
    start = end + 1;
  }
  return {names.begin(), names.end()};
}

bool EndsInAliasNumber(std::string_view short_name) {
  const std::size_t dot = short_name.find('.');
  const std::string_view base = short_name.substr(0, dot);
  const std::size_t tilde = base.rfind('~');
  return tilde != std::string_view::npos && tilde + 1 < base.size() &&
         base.find_first_not_of("0123456789", tilde + 1) == std::string_view::npos;
}

void Check(const std::vector<std::string>& host_names) {
  const std::vector<std::string> short_names = AssignShortNames(host_names);
  FUZZ_CHECK(short_names.size() == host_names.size(), "%zu short names for %zu host names",
             short_names.size(), host_names.size());
  FUZZ_CHECK(AssignShortNames(host_names) == short_names, "a second run gave other names");

  static MemoryFileSystem file_system;
  std::set<std::string> seen;
  std::set<std::string> kept;
  for (std::size_t i = 0; i < host_names.size(); ++i) {
    const std::string& host = host_names[i];
    const std::string& short_name = short_names[i];
    const std::string h = Printable(host);
    const std::string s = Printable(short_name);
    FUZZ_CHECK(seen.insert(short_name).second, "'%s' got '%s', which is taken", h.c_str(),
               s.c_str());
    FUZZ_CHECK(IsValidShortName(short_name) && UpperCaseAscii(short_name) == short_name,
               "'%s' got the invalid short name '%s'", h.c_str(), s.c_str());
    const std::string full_name = "C:\\" + short_name;
    const ResolvedName resolved = ResolveFileName(file_system, full_name);
    FUZZ_CHECK(resolved.full_name == full_name && !resolved.has_wildcard,
               "'%s' got '%s', which resolves to '%s'", h.c_str(), s.c_str(),
               Printable(resolved.full_name).c_str());

    const std::string upper = UpperCaseAscii(host);
    if (IsValidShortName(host) && kept.insert(upper).second) {
      FUZZ_CHECK(short_name == upper, "the valid name '%s' got '%s'", h.c_str(), s.c_str());
    } else {
      FUZZ_CHECK(short_name != upper && EndsInAliasNumber(short_name),
                 "'%s' got '%s', which is no alias", h.c_str(), s.c_str());
    }
  }
  // Pairwise only for small directories: the check is quadratic.
  if (short_names.size() > 64) return;
  for (const std::string& a : short_names) {
    for (const std::string& b : short_names) {
      FUZZ_CHECK((a == b) == MatchesShortNamePattern(a, b), "'%s' as a pattern %s '%s'",
                 Printable(a).c_str(), a == b ? "misses" : "matches", Printable(b).c_str());
    }
  }
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc::fuzz;
  Check(HostNames(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
