#pragma once
// `marvoc --fix-headers --dat FILE [--dat FILE ...] [--write] [--backup DIR | --no-backup]
// [--format nes2|ines] PATH...`: puts right the headers the databases prove wrong. The PATHs
// are walked and matched as `--info --dat` does; a header is written only where the verdict
// is `differs` and the databases give the bytes it should have (header_replacer.h says how).
//
// Without --write nothing is written: each image that would change gets a block on standard
// output (path, old and new 16 bytes, the fields that change); refusals and leftovers of
// interrupted runs get a line on standard error, and a summary line with the counts ends the
// run there. Exit status 0 when nothing is left to change and nothing was refused; 1 when a
// dry run found something to change, or an image was refused or could not be written; 2 for a
// usage error or a database that cannot be read (then nothing is scanned); 74 when standard
// output could not be written.

#include <span>

namespace marvoc::repair {

// `arguments`: the command line without the program name and --fix-headers.
int RunFixHeadersCommand(std::span<const char* const> arguments);

}  // namespace marvoc::repair
