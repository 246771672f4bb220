#pragma once
// Sorting a directory's names in byte order (the order std::string's < gives), fast where many
// names share long prefixes, as the names of a collection do ("Super Mario Bros. 3 (USA)...").
// A multikey quicksort looks at one byte position per step, so a shared prefix is gone through
// once per level instead of once per comparison.

#include <cstdint>
#include <string_view>
#include <vector>

namespace marvoc {

// The indices of `names` in the order of the names.
std::vector<std::uint32_t> OrderByName(const std::vector<std::string_view>& names);

}  // namespace marvoc
