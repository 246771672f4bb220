#pragma once
// `marvoc --info [--json] [--md5] [--sha256] PATH...`: the header facts and digests of
// cartridge images, for files and directory trees, without the dialogue. It opens no console,
// reads no keyboard, writes and creates no file and reads no drive variable: PATHs are host
// paths.
//
// Reports go to standard output in the walk's order (text blocks, or JSON Lines with --json);
// each path that is no image gets one line on standard error and, with --json, an error
// object. Exit status 0 when every path was read and is an iNES image, 1 when any was not, 2
// for a usage error (an unknown option, no PATH), and the program's write-error status (74)
// when standard output could not be written.

#include <span>
#include <string_view>

namespace marvoc::info {

inline constexpr std::string_view kInfoOption = "--info";
inline constexpr std::string_view kDatOption = "--dat";

// True when `words` (the command line after the program's name) hold --info among the options,
// that is before any "--".
bool AsksForInfo(std::span<const char* const> words);

// `words`: the command line after the program's name; the options (--info, --json, --md5,
// --sha256) may come in any order before the PATHs or among them, "--" ends them.
int RunInfoCommand(std::span<const char* const> words);

}  // namespace marvoc::info
