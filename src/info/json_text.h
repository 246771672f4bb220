#pragma once
// JSON strings written straight into the output text, for the --info reports.

#include <string>
#include <string_view>

namespace marvoc::info {

// Appends `text` as a JSON string, quotes included. Each sequence that is not well-formed
// UTF-8 becomes U+FFFD; '"' and '\' are escaped, and so are the characters that could act on
// a terminal or reorder the line shown (C0 and C1 controls, DEL, the bidirectional
// formatting marks, the line and paragraph separators), as \uXXXX.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace marvoc::info
