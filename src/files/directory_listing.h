#pragma once
// The directory change and the listing of matching entries: heading, 18-column entries four to
// a line, free space.

#include <string_view>

#include "console/console_io.h"
#include "file_system/file_system.h"

namespace marvoc {

// Hands the text to the platform unchanged. "Path/File access error" when access is denied,
// "Path not found" for any other refusal, device errors for device faults.
void ChangeDirectory(FileSystem& file_system, std::string_view path);

// Prints the listing for the pattern: "File not found" after the heading when nothing matches.
void ListFiles(FileSystem& file_system, ConsoleIo& console, std::string_view pattern);

}  // namespace marvoc
