#pragma once
// Why a path given to --fix-headers cannot have its header replaced, told before anything is
// written, so that the file is left exactly as it is: a link (its target can be named instead),
// a FIFO, device, socket or folder, a file with other hard links (a new file renamed over one
// name would split it from the others), a file inside an archive, a file the user cannot
// write, or one in a folder where no new file can be made. The writer checks the same facts
// again on the file it opens.

#include <optional>
#include <string>

namespace marvoc::repair {

// The reason, in words that complete "refused: ", or nothing when the file may be replaced.
std::optional<std::string> ReplaceRefusal(const std::string& path);

// The folder part of `path` ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace marvoc::repair
