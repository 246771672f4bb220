/*
 * Narrows a view of the typed line by the quoted or the unquoted rule, without copying, so the
 * line must outlive the result.
 */
#include "console/answer_rules.h"

namespace marvoc {
namespace {

std::size_t SkipBlanks(std::string_view line, std::size_t from) {
  while (from < line.size() && line[from] == ' ') ++from;
  return from;
}

}  // namespace

std::optional<std::string_view> ParseAnswer(std::string_view line) {
  const std::size_t start = SkipBlanks(line, 0);
  if (start < line.size() && line[start] == '"') {
    const std::size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) return line.substr(start + 1);
    if (SkipBlanks(line, close + 1) != line.size()) return std::nullopt;
    return line.substr(start + 1, close - start - 1);
  }
  // For blanks only, start is line.size() here: no comma is found and the view is empty.
  if (line.find(',', start) != std::string_view::npos) return std::nullopt;
  std::size_t end = line.size();
  while (end > start && line[end - 1] == ' ') --end;
  return line.substr(start, end - start);
}

}  // namespace marvoc
