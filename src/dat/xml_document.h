#pragma once
// A database's XML parsed with pugixml: comments kept (the NES 2.0 database names its games in
// them), no DTD read (pugixml expands no entity but the five predefined ones and character
// references, so no entity can grow the input), and the place where parsing stopped turned
// into a ParseError.

#include <pugixml.hpp>
#include <string_view>

#include "dat/parse_outcome.h"

namespace marvoc::dat {

// Parses `text` into `document`; the error when it is not well-formed XML.
std::optional<ParseError> ParseXml(std::string_view text, pugi::xml_document& document);

// The byte offset of `node` in `text` (as parsed by ParseXml), for an error about it.
std::uint64_t OffsetOf(const pugi::xml_node& node);

// An error about `node`: its line and byte in `text`.
ParseError ErrorAt(std::string_view text, const pugi::xml_node& node, std::string message);

}  // namespace marvoc::dat
