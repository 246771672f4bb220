// The byte order of a directory's host names, for any names.
//
// The input is the names separated by "/" (empty pieces count: a name may be empty, hold NUL
// bytes or repeat); the first byte chooses a run of up to 40 "P"s put in front of every name,
// so that small inputs reach names sharing long starts. Properties: the order is a permutation of
// the names' indices, and it lists the names as std::sort of the same names does.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "linux_fs/name_sort.h"

namespace marvoc::fuzz {
namespace {

void Check(const std::vector<std::string>& names) {
  const std::vector<std::string_view> views(names.begin(), names.end());
  const std::vector<std::uint32_t> order = OrderByName(views);
  FUZZ_CHECK(order.size() == names.size(), "%zu indices for %zu names", order.size(), names.size());
  std::vector<bool> seen(names.size());
  std::vector<std::string> listed;
  for (const std::uint32_t i : order) {
    FUZZ_CHECK(i < names.size() && !seen[i], "index %u out of place", i);
    seen[i] = true;
    listed.push_back(names[i]);
  }
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    FUZZ_CHECK(listed[i] == expected[i], "place %zu holds '%s', not '%s'", i,
               Printable(listed[i]).c_str(), Printable(expected[i]).c_str());
  }
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marvoc::fuzz::InputReader input(data, size);
  const std::string prefix(input.Range(0, 40), 'P');
  const std::string rest = input.Rest();
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    names.push_back(prefix + rest.substr(start, end - start));
    start = end + 1;
  }
  marvoc::fuzz::Check(names);
  return 0;
}
