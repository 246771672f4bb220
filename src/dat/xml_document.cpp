#include "dat/xml_document.h"

namespace marvoc::dat {

std::optional<ParseError> ParseXml(std::string_view text, pugi::xml_document& document) {
  const unsigned options = pugi::parse_default | pugi::parse_comments;
  const pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (result) return std::nullopt;
  const auto offset = static_cast<std::uint64_t>(result.offset < 0 ? 0 : result.offset);
  return ParseError{std::string("XML: ") + result.description(), LineOf(text, offset), offset};
}

std::uint64_t OffsetOf(const pugi::xml_node& node) {
  const std::ptrdiff_t offset = node.offset_debug();
  return offset < 0 ? 0 : static_cast<std::uint64_t>(offset);
}

ParseError ErrorAt(std::string_view text, const pugi::xml_node& node, std::string message) {
  const std::uint64_t offset = OffsetOf(node);
  return ParseError{std::move(message), LineOf(text, offset), offset};
}

}  // namespace marvoc::dat
