#pragma once
// Sorting a directory's names in byte order (the order std::string's < gives), fast where many
// names share long prefixes, as the names of a collection do ("Super Mario Bros. 3 (USA)...").
// The bytes all names share at their start are skipped once; then a multikey quicksort
// partitions on the next 8 bytes of each name taken as one integer, so a shared stretch is gone
// through once per 8 bytes and level instead of once per comparison.

#include <cstdint>
#include <string_view>
#include <vector>

namespace marvoc {

// The indices of `names` in the order of the names.
std::vector<std::uint32_t> OrderByName(const std::vector<std::string_view>& names);

}  // namespace marvoc
