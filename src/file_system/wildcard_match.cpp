/*
 * Turns pattern and name into 11 blank-padded bytes each, packs them into two words and compares
 * those by a masked XOR. The constructor does the pattern's half once, so each Matches call
 * spreads only the name.
 */
#include "file_system/wildcard_match.h"

#include <array>
#include <cstring>

#include "file_system/dos_characters.h"

namespace marvoc {
namespace {

using Fields = std::array<char, 11>;  // 8 name characters, then 3 extension characters

void Spread(std::string_view text, Fields& fields, std::size_t start, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    if (i >= text.size()) break;
    if (text[i] == '*') {
      // In "GA*E" places 2 to 7 become '?' and the E is ignored.
      for (std::size_t j = i; j < width; ++j) fields[start + j] = '?';
      return;
    }
    fields[start + i] = UpperCaseAscii(text[i]);
  }
}

Fields SpreadName(std::string_view name) {
  Fields fields;
  fields.fill(' ');
  // The directory's own entries keep their dots in the name field.
  if (name == "." || name == "..") {
    Spread(name, fields, 0, 8);
    return fields;
  }
  // Without a dot the whole text goes to the name field and the extension stays blank, so "*"
  // misses "GAME.NES".
  std::size_t dot = name.find('.');
  Spread(name.substr(0, dot), fields, 0, 8);
  if (dot != std::string_view::npos) Spread(name.substr(dot + 1), fields, 8, 3);
  return fields;
}

// The fields as two words (the last five bytes zero).
void Pack(const Fields& fields, std::uint64_t (&words)[2]) {
  char bytes[16] = {};
  std::memcpy(bytes, fields.data(), fields.size());
  std::memcpy(words, bytes, sizeof bytes);
}

}  // namespace

bool MatchesShortNamePattern(std::string_view pattern, std::string_view short_name) {
  return ShortNamePattern(pattern).Matches(short_name);
}

ShortNamePattern::ShortNamePattern(std::string_view pattern) {
  Fields wanted = SpreadName(pattern);
  Fields compared;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // A zero mask byte discards any difference at a '?' place, even against a padding blank.
    compared[i] = wanted[i] == '?' ? '\0' : '\xFF';
  }
  Pack(wanted, wanted_);
  Pack(compared, compared_);
}

bool ShortNamePattern::Matches(std::string_view short_name) const {
  std::uint64_t have[2];
  Pack(SpreadName(short_name), have);
  return (((have[0] ^ wanted_[0]) & compared_[0]) | ((have[1] ^ wanted_[1]) & compared_[1])) == 0;
}

}  // namespace marvoc
