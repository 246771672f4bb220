/*
 * Reads the NES 2.0 XML database into entries that hold ROM digests together with the cartridge
 * facts a header is built from. The walk over the root pairs each game with the comment before it,
 * which carries the game's path. One game is read section by section, each helper returning an
 * error or nothing, and the first error ends the whole parse. Ranges are checked here against the
 * width of the header fields, so that later encoding does not have to cut a value.
 */
#include "dat/nes20db_reader.h"

#include <cstring>

#include "dat/field_values.h"
#include "dat/xml_document.h"

namespace marvoc::dat {
namespace {

// A RAM size in bytes as the header's shift count allows it: none, or 64 << n for n 1-15.
bool IsRamSize(std::uint64_t size) {
  // Accepts just the sizes RamShift in header_target.cpp can encode, from 128 bytes up to 2 MB.
  // Any other size would be written there as none.
  if (size == 0) return true;
  for (int shift = 1; shift <= 15; ++shift) {
    if (size == std::uint64_t{64} << shift) return true;
  }
  return false;
}

// The last part of a collection path, without its extension.
std::string GameName(std::string_view path) {
  // Folders go first, so a dot in a folder name is not taken for the extension. Only the last dot
  // cuts: "A\Game v1.1.nes" gives "Game v1.1". A name whose only dot is its first character is
  // kept whole.
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::string(path);
}

// Returns a view into the same characters, valid only as long as the text passed in.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Holds the text by view and the database by reference; both must outlive the reader.
class Nes20DbReader {
 public:
  Nes20DbReader(std::string_view text, Database& database) : text_(text), database_(database) {}

  // pugixml drops comments unless told to keep them, so the paths depend on ParseXml asking for
  // them. If several comments precede a game, the last one counts.
  std::optional<ParseError> Read(const pugi::xml_node& root) {
    std::string_view path;
    for (const pugi::xml_node& node : root.children()) {
      if (node.type() == pugi::node_comment) {
        path = Trimmed(node.value());
      } else if (node.type() == pugi::node_element && std::strcmp(node.name(), "game") == 0) {
        if (auto error = ReadGame(node, path)) return error;
        // Cleared so that a game without a comment of its own gets an empty name, not that of the
        // game before it.
        path = {};
      }
    }
    return std::nullopt;
  }

 private:
  // Gathers everything in local variables and appends the entry last, so a game with an error adds
  // nothing. Only <rom> is required; a section that is absent leaves its facts at their defaults.
  std::optional<ParseError> ReadGame(const pugi::xml_node& game, std::string_view path) {
    DatEntry entry;
    entry.key = KeyKind::kRom;
    entry.rom_name = path;
    entry.game = GameName(path);
    CartridgeFacts facts;
    const pugi::xml_node rom = game.child("rom");
    if (!rom) return Error(game, "game without <rom>");
    if (auto error = Size(rom, entry.size)) return error;
    if (auto error = Digests(rom, entry)) return error;
    // The digests are optional for the helper, but an entry with neither could not be matched.
    if (!entry.crc32 && !entry.sha1) return Error(rom, "<rom> without crc32 or sha1");
    if (auto error = OptionalSize(game, "prgrom", facts.prg_rom_size)) return error;
    if (auto error = OptionalSize(game, "chrrom", facts.chr_rom_size)) return error;
    if (const pugi::xml_node misc = game.child("miscrom")) {
      const pugi::xml_attribute number = misc.attribute("number");
      // A <miscrom> without a number stands for one ROM. The limit of 3 is what the two bits of
      // header byte 14 can hold.
      if (!number) {
        facts.misc_roms = 1;
      } else if (auto count = ParseSmallNumber(number.value(), 3)) {
        facts.misc_roms = *count;
      } else {
        return Error(misc, "bad miscrom number " + Quoted(number.value()));
      }
    }
    if (const pugi::xml_node trainer = game.child("trainer")) {
      std::uint64_t size = 0;
      if (auto error = Size(trainer, size)) return error;
      // The header has a single bit for the trainer and no room for its size, so no other size
      // could be expressed.
      if (size != 512) return Error(trainer, "trainer size is not 512");
      facts.trainer = true;
    }
    if (auto error = RamSize(game, "prgram", facts.prg_ram_size)) return error;
    if (auto error = RamSize(game, "prgnvram", facts.prg_nvram_size)) return error;
    if (auto error = RamSize(game, "chrram", facts.chr_ram_size)) return error;
    if (auto error = RamSize(game, "chrnvram", facts.chr_nvram_size)) return error;
    if (auto error = Board(game.child("pcb"), facts)) return error;
    if (auto error = Console(game, facts)) return error;
    entry.facts = facts;
    database_.entries.push_back(std::move(entry));
    return std::nullopt;
  }

  // Sets size only on success; a missing attribute is an error here, unlike in Number.
  std::optional<ParseError> Size(const pugi::xml_node& node, std::uint64_t& size) {
    const pugi::xml_attribute attribute = node.attribute("size");
    if (!attribute) return Error(node, "<" + std::string(node.name()) + "> without size");
    const auto value = ParseSize(attribute.value());
    if (!value) return Error(node, "bad size " + Quoted(attribute.value()));
    size = *value;
    return std::nullopt;
  }

  std::optional<ParseError> OptionalSize(const pugi::xml_node& game, const char* name,
                                         std::uint64_t& size) {
    const pugi::xml_node node = game.child(name);
    if (!node) return std::nullopt;
    if (auto error = Size(node, size)) return error;
    // The section's digests are checked too: a broken one is a broken database.
    DatEntry ignored;
    // The parsed digests are thrown away; only a possible error matters.
    return Digests(node, ignored);
  }

  // An absent section leaves the size as it was. The size is stored before the shift rule is
  // tested, which does no harm because the error discards the whole game.
  std::optional<ParseError> RamSize(const pugi::xml_node& game, const char* name,
                                    std::uint64_t& size) {
    const pugi::xml_node node = game.child(name);
    if (!node) return std::nullopt;
    if (auto error = Size(node, size)) return error;
    if (!IsRamSize(size))
      return Error(node, "RAM size " + std::to_string(size) + " is not 64 << n");
    return std::nullopt;
  }

  // Either attribute may be missing, but one that is present must be valid, even when the other
  // would be enough to match by.
  std::optional<ParseError> Digests(const pugi::xml_node& node, DatEntry& entry) {
    if (const pugi::xml_attribute crc = node.attribute("crc32")) {
      entry.crc32 = ParseCrc32(crc.value());
      if (!entry.crc32) return Error(node, "bad crc32 " + Quoted(crc.value()));
    }
    if (const pugi::xml_attribute sha1 = node.attribute("sha1")) {
      entry.sha1 = ParseSha1(sha1.value());
      if (!entry.sha1) return Error(node, "bad sha1 " + Quoted(sha1.value()));
    }
    return std::nullopt;
  }

  // A missing attribute leaves value untouched, so the caller's default stands. One that is
  // present but empty, not decimal or above max is an error.
  std::optional<ParseError> Number(const pugi::xml_node& node, const char* name, int max,
                                   int& value) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return std::nullopt;
    const auto number = ParseSmallNumber(attribute.value(), max);
    if (!number) return Error(node, std::string("bad ") + name + " " + Quoted(attribute.value()));
    value = *number;
    return std::nullopt;
  }

  std::optional<ParseError> Board(const pugi::xml_node& pcb, CartridgeFacts& facts) {
    if (!pcb) return std::nullopt;
    // The mapper has to be read before the mirroring, whose digits depend on it. The limits 4095
    // and 15 are the twelve and four bits the header has for mapper and submapper.
    if (auto error = Number(pcb, "mapper", 4095, facts.mapper)) return error;
    if (auto error = Number(pcb, "submapper", 15, facts.submapper)) return error;
    // Number writes an int, so the flag goes through a local. An absent attribute means no
    // battery.
    int battery = 0;
    if (auto error = Number(pcb, "battery", 1, battery)) return error;
    facts.battery = battery != 0;
    const std::string_view mirroring = pcb.attribute("mirroring").value();
    // Byte 6's bit 3 and bit 0 for each letter; mappers 30 and 218 give them meanings of
    // their own.
    if (mirroring.empty() || mirroring == "H") {
      // An absent mirroring attribute reads as empty and counts as horizontal.
      facts.mirroring_bit3 = false, facts.mirroring_bit0 = false;
    } else if (mirroring == "V") {
      facts.mirroring_bit3 = false, facts.mirroring_bit0 = true;
    } else if (facts.mapper == 30 && (mirroring == "1" || mirroring == "4")) {
      // Must come before the general "4" below: for mapper 30 "4" sets both bits, for other
      // mappers only bit 3.
      facts.mirroring_bit3 = true, facts.mirroring_bit0 = mirroring == "4";
    } else if (facts.mapper == 218 && (mirroring == "0" || mirroring == "1")) {
      // Here "1" sets both bits, while for mapper 30 it sets bit 3 alone. With any other mapper
      // "0" and "1" fall through to the error.
      facts.mirroring_bit3 = true, facts.mirroring_bit0 = mirroring == "1";
    } else if (mirroring == "4") {
      facts.mirroring_bit3 = true, facts.mirroring_bit0 = false;
    } else {
      return Error(pcb, "bad mirroring " + Quoted(mirroring));
    }
    return std::nullopt;
  }

  std::optional<ParseError> Console(const pugi::xml_node& game, CartridgeFacts& facts) {
    if (const pugi::xml_node console = game.child("console")) {
      int type = 0;
      if (auto error = Number(console, "type", 15, type)) return error;
      // The database writes the header's own value: 0-2 in byte 7, 3 and up the extended
      // console type that byte 13 holds under byte 7's type 3.
      facts.console_type = type < 3 ? type : 3;
      // Type 1 gives console type 1 and extended type 0; type 5 gives console type 3 and extended
      // type 5.
      facts.extended_console_type = type < 3 ? 0 : type;
      if (auto error = Number(console, "region", 3, facts.timing)) return error;
    }
    // Read whatever the console type is; EncodeNes2 writes these two values only for type 1.
    if (const pugi::xml_node vs = game.child("vs")) {
      if (auto error = Number(vs, "hardware", 15, facts.vs_hardware)) return error;
      if (auto error = Number(vs, "ppu", 15, facts.vs_ppu)) return error;
    }
    if (const pugi::xml_node expansion = game.child("expansion")) {
      // 63 is the largest value that fits the six bits of header byte 15.
      if (auto error = Number(expansion, "type", 63, facts.expansion_device)) return error;
    }
    return std::nullopt;
  }

  ParseError Error(const pugi::xml_node& node, std::string message) {
    return ErrorAt(text_, node, std::move(message));
  }

  std::string_view text_;
  Database& database_;
};

}  // namespace

// The root's name is checked before any game is read, so another kind of XML fails with a clear
// message instead of yielding an empty database.
ParseOutcome ParseNes20Db(std::string_view text) {
  ParseOutcome outcome;
  outcome.database.format = DatFormat::kNes20Db;
  pugi::xml_document document;
  outcome.error = ParseXml(text, document);
  if (outcome.error) return outcome;
  const pugi::xml_node root = document.document_element();
  if (std::strcmp(root.name(), "nes20db") != 0) {
    outcome.error =
        ErrorAt(text, root, "not an NES 2.0 database: root element " + Quoted(root.name()));
    return outcome;
  }
  outcome.error = Nes20DbReader(text, outcome.database).Read(root);
  // Entries read before the error are dropped, so the caller gets the whole database or none of
  // it.
  if (outcome.error) outcome.database.entries.clear();
  return outcome;
}

}  // namespace marvoc::dat
