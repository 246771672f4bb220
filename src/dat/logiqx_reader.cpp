/*
 * Reads a Logiqx XML text into database entries, one for each ROM that can be matched by digest.
 * The text is parsed into a document, the root element is checked, and a reader walks the games
 * and their ROMs, stopping at the first bad value. Whether digests cover the whole file or the
 * data after its header is decided once for the DAT, then overridden by a ROM that states its own
 * header.
 */
#include "dat/logiqx_reader.h"

#include <cstring>

#include "dat/field_values.h"
#include "dat/xml_document.h"

namespace marvoc::dat {
namespace {

bool NameIs(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// True when the DAT's header names a skipper: its digests start after the 16-byte header.
bool NamesSkipper(const pugi::xml_node& root) {
  // A missing <header> gives pugixml's null node, whose child range is empty, so the answer is
  // then false.
  const pugi::xml_node header = root.child("header");
  for (const pugi::xml_node& child : header.children("clrmamepro")) {
    if (*child.attribute("header").value() != '\0') return true;
  }
  return false;
}

// Keeps a view of the text and a reference to the database, so both must outlive the reader.
class LogiqxReader {
 public:
  LogiqxReader(std::string_view text, Database& database) : text_(text), database_(database) {}

  std::optional<ParseError> Read(const pugi::xml_node& root) {
    database_.name = root.child("header").child_value("name");
    const KeyKind plain_key = NamesSkipper(root) ? KeyKind::kData : KeyKind::kWholeFile;
    for (const pugi::xml_node& game : root.children()) {
      if (!NameIs(game, "game") && !NameIs(game, "machine")) continue;
      for (const pugi::xml_node& rom : game.children("rom")) {
        if (auto error = ReadRom(game, rom, plain_key)) return error;
      }
    }
    return std::nullopt;
  }

 private:
  // Appends the entry only after every check has passed. The skips come before the checks, so a
  // bad size on a ROM that is not dumped or has no digest refuses nothing.
  std::optional<ParseError> ReadRom(const pugi::xml_node& game, const pugi::xml_node& rom,
                                    KeyKind plain_key) {
    DatEntry entry;
    entry.game = game.attribute("name").value();
    entry.rom_name = rom.attribute("name").value();
    entry.status = rom.attribute("status").value();
    if (entry.status == "nodump") return std::nullopt;  // a ROM nobody has: nothing to match
    const pugi::xml_attribute size = rom.attribute("size");
    const pugi::xml_attribute crc = rom.attribute("crc");
    const pugi::xml_attribute sha1 = rom.attribute("sha1");
    const pugi::xml_attribute header = rom.attribute("header");
    if (!crc && !sha1) return std::nullopt;  // no digest to match by
    if (!size) return Error(rom, "rom without size");
    const auto size_value = ParseSize(size.value());
    if (!size_value) return Error(rom, "bad size " + Quoted(size.value()));
    entry.size = *size_value;
    // Tests that the attribute is present, not that it has content: crc="" reaches ParseCrc32 and
    // is refused as bad.
    if (crc) {
      entry.crc32 = ParseCrc32(crc.value());
      if (!entry.crc32) return Error(rom, "bad crc " + Quoted(crc.value()));
    }
    if (sha1) {
      entry.sha1 = ParseSha1(sha1.value());
      if (!entry.sha1) return Error(rom, "bad sha1 " + Quoted(sha1.value()));
    }
    // A ROM with its own header attribute is keyed on the whole file even when the DAT names a
    // skipper. Its size must then cover the header; a size equal to the header's still passes.
    entry.key = plain_key;
    if (header) {
      entry.header = ParseHeaderHex(header.value());
      if (!entry.header) return Error(rom, "bad header " + Quoted(header.value()));
      if (entry.size < kHeaderSize) return Error(rom, "headered rom smaller than its header");
      entry.key = KeyKind::kWholeFile;
    }
    database_.entries.push_back(std::move(entry));
    return std::nullopt;
  }

  ParseError Error(const pugi::xml_node& node, std::string message) {
    return ErrorAt(text_, node, std::move(message));
  }

  std::string_view text_;
  Database& database_;
};

}  // namespace

ParseOutcome ParseLogiqx(std::string_view text) {
  ParseOutcome outcome;
  outcome.database.format = DatFormat::kLogiqx;
  pugi::xml_document document;
  outcome.error = ParseXml(text, document);
  if (outcome.error) return outcome;
  const pugi::xml_node root = document.document_element();
  if (!NameIs(root, "datafile") && !NameIs(root, "mame")) {
    // ErrorAt gets the same text the document was parsed from, to place the node in it.
    outcome.error = ErrorAt(text, root, "not a Logiqx DAT: root element " + Quoted(root.name()));
    return outcome;
  }
  outcome.error = LogiqxReader(text, outcome.database).Read(root);
  // Drops the entries read before the error, so a failed parse never returns part of a database.
  // The name and format stay set.
  if (outcome.error) outcome.database.entries.clear();
  return outcome;
}

}  // namespace marvoc::dat
