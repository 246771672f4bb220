#pragma once
// The names the published lists give header numbers: the NESdev mapper list's short name for
// a mapper (NROM for 0, MMC1 for 1, MMC3 for 4) and the NES 2.0 list's name for a default
// expansion device. Written here from those lists; a number they do not name (or that this
// table does not carry yet) has none.

#include <optional>
#include <string_view>

namespace marvoc::info {

std::optional<std::string_view> MapperName(int mapper);
std::optional<std::string_view> ExpansionDeviceName(int expansion_device);

}  // namespace marvoc::info
