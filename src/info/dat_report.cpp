/*
 * Writes findings as text lines or as JSON members, and a tally as the closing summary line. The
 * JSON is built by appending to one string: ObjectStart opens an object with its first key, Member
 * adds a comma and a further key, and the caller then appends the value. Nothing checks the
 * result, so each key must be followed by exactly one value.
 */
#include "info/dat_report.h"

#include <string_view>
#include <vector>

#include "runtime/hex_text.h"
#include "runtime/printable_text.h"

namespace marvoc::info {
namespace {

void Member(std::string& out, std::string_view key) {
  out += ',';
  AppendJsonString(out, key);
  out += ':';
}

// Writes null for missing bytes, so the key is present either way.
void OptionalHex(std::string& out, std::string_view key, const std::optional<HeaderBytes>& bytes) {
  Member(out, key);
  if (bytes) {
    AppendJsonString(out, HexText(*bytes, false));
  } else {
    out += "null";
  }
}

// A JSON object's members without the leading comma of the first.
void ObjectStart(std::string& out, std::string_view first_key) {
  out += '{';
  AppendJsonString(out, first_key);
  out += ':';
}

// Each element of `items` as a JSON object written by `write`, in an array.
template <typename Item, typename Write>
void AppendObjects(std::string& out, const std::vector<Item>& items, Write write) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    write(items[i]);
    out += '}';
  }
  out += ']';
}

}  // namespace

std::string DatTextLines(const DatFindings& findings) {
  std::string lines;
  if (findings.matches.empty()) lines += "dat: no match\n";
  for (const DatMatch& match : findings.matches) {
    lines += "dat: " + PrintableText(match.database) + ": " + PrintableText(match.game) + " / " +
             PrintableText(match.rom_name) + " (" + std::string(MatchKindName(match.kind));
    if (!match.status.empty()) lines += ", " + PrintableText(match.status);
    lines += ")\n";
  }
  // Written even without a match, when the verdict reads unknown. Opinions in conflict give
  // "header_verdict: differs (entries disagree)", for example.
  lines += "header_verdict: " + std::string(VerdictName(findings.verdict));
  if (findings.entries_disagree) lines += " (entries disagree)";
  lines += '\n';
  for (const dat::FieldDifference& d : findings.differences) {
    lines += "header_differs: " + d.field + " " + d.found + " -> " + d.expected + "\n";
  }
  if (findings.expected_nes2)
    lines += "header_expected_nes2: " + HexText(*findings.expected_nes2, true) + "\n";
  if (findings.expected_ines)
    lines += "header_expected_ines: " + HexText(*findings.expected_ines, true) + "\n";
  return lines;
}

void AppendDatJson(std::string& out, const DatFindings* findings) {
  if (findings == nullptr) {
    // The same six keys, in the same order, as the members written below for real findings. A key
    // added in one place needs adding in the other, or records would differ in shape.
    for (const std::string_view key :
         {"dat_matches", "header_verdict", "header_entries_disagree", "header_differences",
          "header_expected_nes2", "header_expected_ines"}) {
      Member(out, key);
      out += "null";
    }
    return;
  }
  Member(out, "dat_matches");
  AppendObjects(out, findings->matches, [&](const DatMatch& match) {
    ObjectStart(out, "database");
    AppendJsonString(out, match.database);
    Member(out, "game");
    AppendJsonString(out, match.game);
    Member(out, "rom");
    AppendJsonString(out, match.rom_name);
    Member(out, "matched_by");
    AppendJsonString(out, MatchKindName(match.kind));
    Member(out, "status");
    // An entry without a status gives null rather than an empty string.
    if (match.status.empty()) {
      out += "null";
    } else {
      AppendJsonString(out, match.status);
    }
  });
  Member(out, "header_verdict");
  AppendJsonString(out, VerdictName(findings->verdict));
  Member(out, "header_entries_disagree");
  out += findings->entries_disagree ? "true" : "false";
  Member(out, "header_differences");
  AppendObjects(out, findings->differences, [&](const dat::FieldDifference& d) {
    ObjectStart(out, "field");
    AppendJsonString(out, d.field);
    Member(out, "found");
    AppendJsonString(out, d.found);
    Member(out, "expected");
    AppendJsonString(out, d.expected);
  });
  OptionalHex(out, "header_expected_nes2", findings->expected_nes2);
  OptionalHex(out, "header_expected_ines", findings->expected_ines);
}

// The three verdict counts add up to the images when the tally is filled through Count, which
// raises one of them per image.
std::string DatSummaryLine(const DatTally& tally) {
  return "marvoc: " + std::to_string(tally.images) + " images, " + std::to_string(tally.matched) +
         " matched; headers: " + std::to_string(tally.right) + " right, " +
         std::to_string(tally.differs) + " differ, " + std::to_string(tally.unknown) + " unknown\n";
}

}  // namespace marvoc::info
