/*
 * Reads a clrmamepro text in one pass: Read dispatches on block names, and ReadPairs runs the
 * key-value loop shared by header, game and rom blocks, with lambdas deciding what to keep. A
 * block is entered after its "(" and read through the matching ")", which keeps nesting in step.
 * Entries are stored as each game closes; Pair runs once the whole text has been read, because the
 * header's skipper or a partner may come late. The first error stops the parse and leaves no
 * entries.
 */
#include "dat/clrmamepro_reader.h"

#include <string>
#include <unordered_map>

#include "dat/clrmamepro_tokens.h"
#include "dat/field_values.h"

namespace marvoc::dat {
namespace {

// Nesting deeper than any real DAT's is refused rather than followed.
constexpr int kMaxDepth = 64;

// Setting bit 0x20 folds ASCII upper case to lower, so "Game.UNH" matches too.
bool EndsWithUnh(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail.size() == 4 && tail[0] == '.' && (tail[1] | 0x20) == 'u' && (tail[2] | 0x20) == 'n' &&
         (tail[3] | 0x20) == 'h';
}

std::string_view Stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

class ClrmameproReader {
 public:
  ClrmameproReader(std::string_view text, Database& database)
      : text_(text), tokens_(text), database_(database) {}

  std::optional<ParseError> Read() {
    for (;;) {
      const Token token = tokens_.Next();
      if (token.kind == Token::Kind::kEnd) break;
      if (token.kind != Token::Kind::kWord) return Error(token, "expected a block name");
      const Token open = tokens_.Next();
      if (open.kind != Token::Kind::kOpen) return Error(open, "expected '(' after a block name");
      std::optional<ParseError> error;
      // A resource block is read like a game below but does not count, so a text with nothing but
      // resources is refused.
      blocks_ += token.text == "clrmamepro" || token.text == "game" || token.text == "machine";
      if (token.text == "clrmamepro") {
        error = ReadHeader();
      } else if (token.text == "game" || token.text == "machine" || token.text == "resource") {
        error = ReadGame();
      } else {
        error = SkipBlock(1);
      }
      if (error) return error;
    }
    // An open quote also ends the token stream, so reaching the end does not prove that the text
    // was complete.
    if (tokens_.unterminated()) return Error(tokens_.offset(), "unterminated string");
    if (blocks_ == 0) return Error(0, "not a ROM database: no clrmamepro header and no game");
    Pair();
    return std::nullopt;
  }

 private:
  // Reads `key value` pairs up to the block's ")", handing each to `take`; a value that is a
  // block is skipped unless `take_block` takes it (it returns false to have it skipped).
  template <typename Take, typename TakeBlock>
  std::optional<ParseError> ReadPairs(Take take, TakeBlock take_block) {
    for (;;) {
      const Token key = tokens_.Next();
      if (key.kind == Token::Kind::kClose) return std::nullopt;
      if (key.kind == Token::Kind::kEnd) return EndError();
      if (key.kind == Token::Kind::kOpen) return Error(key, "'(' where a key was expected");
      const Token value = tokens_.Next();
      if (value.kind == Token::Kind::kEnd) return EndError();
      if (value.kind == Token::Kind::kClose) return Error(value, "key without a value");
      if (value.kind == Token::Kind::kOpen) {
        // `taken` means that the callback has read the nested block through its ")"; skipping as
        // well would eat into the outer block.
        bool taken = false;
        if (auto error = take_block(key, taken)) return error;
        if (!taken) {
          if (auto error = SkipBlock(1)) return error;
        }
        continue;
      }
      if (auto error = take(key, value)) return error;
    }
  }

  std::optional<ParseError> ReadHeader() {
    return ReadPairs(
        [this](const Token& key, const Token& value) -> std::optional<ParseError> {
          if (key.text == "name") database_.name = value.text;
          if (key.text == "header" && !value.text.empty()) skipper_ = true;
          return std::nullopt;
        },
        [](const Token&, bool&) -> std::optional<ParseError> { return std::nullopt; });
  }

  // ROMs wait in a local list until the block closes, since `name` may come after them, and then
  // get the final name. A failure inside the block adds none of its ROMs.
  std::optional<ParseError> ReadGame() {
    std::string name;
    std::vector<DatEntry> roms;
    auto error = ReadPairs(
        [&name](const Token& key, const Token& value) -> std::optional<ParseError> {
          if (key.text == "name") name = value.text;
          return std::nullopt;
        },
        [this, &roms](const Token& key, bool& taken) -> std::optional<ParseError> {
          if (key.text != "rom") return std::nullopt;
          taken = true;
          return ReadRom(key, roms);
        });
    if (error) return error;
    for (DatEntry& rom : roms) {
      rom.game = name;
      database_.entries.push_back(std::move(rom));
    }
    return std::nullopt;
  }

  std::optional<ParseError> ReadRom(const Token& at, std::vector<DatEntry>& roms) {
    DatEntry entry;
    bool has_size = false;
    bool nodump = false;
    auto error = ReadPairs(
        [&](const Token& key, const Token& value) -> std::optional<ParseError> {
          if (key.text == "name") {
            entry.rom_name = value.text;
          } else if (key.text == "size") {
            const auto size = ParseSize(value.text);
            if (!size) return Error(value, "bad size " + Quoted(value.text));
            entry.size = *size;
            has_size = true;
          } else if (key.text == "crc") {
            entry.crc32 = ParseCrc32(value.text);
            if (!entry.crc32) return Error(value, "bad crc " + Quoted(value.text));
          } else if (key.text == "sha1") {
            entry.sha1 = ParseSha1(value.text);
            if (!entry.sha1) return Error(value, "bad sha1 " + Quoted(value.text));
          } else if (key.text == "flags" || key.text == "status") {
            entry.status = value.text;
            // Once seen, nodump sticks: `flags nodump status verified` leaves the status
            // "verified" but still drops the ROM.
            nodump = nodump || value.text == "nodump";
          }
          return std::nullopt;
        },
        [](const Token&, bool&) -> std::optional<ParseError> { return std::nullopt; });
    if (error) return error;
    // A ROM without a usable digest is dropped without an error, and before the size check, so a
    // nodump ROM may lack a size. A malformed size or digest has already failed by now.
    if (nodump || (!entry.crc32 && !entry.sha1)) return std::nullopt;
    if (!has_size) return Error(at, "rom without size");
    entry.key = EndsWithUnh(entry.rom_name) ? KeyKind::kData : KeyKind::kWholeFile;
    roms.push_back(std::move(entry));
    return std::nullopt;
  }

  // `depth` counts the blocks still open, so a caller that has consumed one "(" passes 1. For `a (
  // b ) )` it goes 1, 2, 1, 0 and stops after the last ")". Opening a 65th level is an error.
  std::optional<ParseError> SkipBlock(int depth) {
    while (depth > 0) {
      const Token token = tokens_.Next();
      if (token.kind == Token::Kind::kEnd) return EndError();
      if (token.kind == Token::Kind::kOpen && ++depth > kMaxDepth) {
        return Error(token, "blocks nested too deep");
      }
      if (token.kind == Token::Kind::kClose) --depth;
    }
    return std::nullopt;
  }

  // Whole-file entries become data entries under a skipper; each headered entry and the
  // headerless one of its name stem, 16 bytes shorter, become partners.
  void Pair() {
    // The keys are views into the entries' own names, so `entries` must not grow or be reordered
    // while the map is in use. With two .unh entries of one stem, emplace keeps the first.
    std::unordered_map<std::string_view, std::uint32_t> headerless;
    auto& entries = database_.entries;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      if (skipper_) entries[i].key = KeyKind::kData;
      if (EndsWithUnh(entries[i].rom_name)) headerless.emplace(Stem(entries[i].rom_name), i);
    }
    if (skipper_) return;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      if (entries[i].key != KeyKind::kWholeFile) continue;
      const auto found = headerless.find(Stem(entries[i].rom_name));
      // The first headered entry that fits takes the partner; later ones of the same stem stay
      // unpaired.
      if (found == headerless.end() || entries[found->second].partner) continue;
      // With the 16-byte header, an entry of 40976 bytes pairs only with one of 40960.
      if (entries[i].size != entries[found->second].size + kHeaderSize) continue;
      entries[i].partner = found->second;
      entries[found->second].partner = i;
    }
  }

  std::optional<ParseError> EndError() {
    if (tokens_.unterminated()) return Error(tokens_.offset(), "unterminated string");
    return Error(tokens_.offset(), "the file ends inside a block");
  }
  ParseError Error(const Token& token, std::string message) {
    return Error(token.offset, std::move(message));
  }
  ParseError Error(std::uint64_t offset, std::string message) {
    return ParseError{std::move(message), LineOf(text_, offset), offset};
  }

  std::string_view text_;
  ClrmameproTokens tokens_;
  Database& database_;
  bool skipper_ = false;
  int blocks_ = 0;  // clrmamepro headers and games seen
};

}  // namespace

// The reader fills outcome.database in place, so a failure can leave games already read; they are
// cleared, while the format and any name read remain.
ParseOutcome ParseClrmamepro(std::string_view text) {
  ParseOutcome outcome;
  outcome.database.format = DatFormat::kClrmamepro;
  outcome.error = ClrmameproReader(text, outcome.database).Read();
  if (outcome.error) outcome.database.entries.clear();
  return outcome;
}

}  // namespace marvoc::dat
