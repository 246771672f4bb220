#include "dat/xml_document.h"

#include <algorithm>

namespace marvoc::dat {

std::optional<ParseError> ParseXml(std::string_view text, pugi::xml_document& document) {
  const unsigned options = pugi::parse_default | pugi::parse_comments;
  const pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (result) return std::nullopt;
  // pugixml may name the place just past the end (where it met the end of the input).
  const auto offset = std::min<std::uint64_t>(
      static_cast<std::uint64_t>(result.offset < 0 ? 0 : result.offset), text.size());
  return ParseError{std::string("XML: ") + result.description(), LineOf(text, offset), offset};
}

std::uint64_t OffsetOf(const pugi::xml_node& node) {
  const std::ptrdiff_t offset = node.offset_debug();
  return offset < 0 ? 0 : static_cast<std::uint64_t>(offset);
}

ParseError ErrorAt(std::string_view text, const pugi::xml_node& node, std::string message) {
  const std::uint64_t offset = std::min<std::uint64_t>(OffsetOf(node), text.size());
  return ParseError{std::move(message), LineOf(text, offset), offset};
}

}  // namespace marvoc::dat
