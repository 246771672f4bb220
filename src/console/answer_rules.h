#pragma once
// Turns a typed answer line into its text value. Leading blanks are skipped. A value that starts
// with a double quote runs to the next double quote (or the end of the line) exactly as typed;
// only blanks may follow the closing quote. Any other value runs to the first comma or the end
// of the line, less trailing blanks, and the line may hold no comma. A line of blanks gives the
// empty text.

#include <optional>
#include <string_view>

namespace marvoc {

// The value (a view into `line`), or nothing when the answer is refused ("Redo from start").
std::optional<std::string_view> ParseAnswer(std::string_view line);

}  // namespace marvoc
