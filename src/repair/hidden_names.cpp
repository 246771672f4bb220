/*
 * Writes the hidden names and reads them back, so both directions rest on the same mark, kind
 * words and trailing digits. HiddenName puts a tail behind the image name, ParseHiddenName takes
 * it apart from the right, and LeftoverLine turns the parsed result into advice for the user. No
 * state is kept between calls.
 */
#include "repair/hidden_names.h"

#include <unistd.h>

#include <array>

#include "runtime/printable_text.h"

namespace marvoc::repair {
namespace {

constexpr std::string_view kMark = ".marvoc-";
constexpr std::size_t kLongestEntry = 255;

// Indexed by the value of HiddenKind when writing and cast back when parsing, so the order must
// follow the enum: kOld is 1 and stands for "old".
constexpr std::array<std::string_view, 4> kKindNames = {"new", "old", "restore", "copy"};

std::string_view KindName(HiddenKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string HiddenName(std::string_view name, HiddenKind kind) {
  std::string tail(kMark);
  tail += KindName(kind);
  tail += '-';
  tail += std::to_string(::getpid());
  // The 1 is the leading dot. For kind "new" and process 1234 the tail has 16 bytes, which leaves
  // 238 for the name.
  const std::size_t room = kLongestEntry - 1 - tail.size();
  if (name.size() > room) name = name.substr(0, room);
  return "." + std::string(name) + tail;
}

std::optional<Leftover> ParseHiddenName(std::string_view entry) {
  if (entry.size() < 2 || entry[0] != '.') return std::nullopt;
  // The last mark counts, so an image name that contains the mark itself comes back whole. In
  // ".a.nes.marvoc-old-77" the mark is at 6, the rest is "old-77" and the image name is the 5
  // bytes from 1, "a.nes".
  const std::size_t mark = entry.rfind(kMark);
  if (mark == std::string_view::npos || mark < 1) return std::nullopt;
  const std::string_view rest = entry.substr(mark + kMark.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !AllDigits(rest.substr(dash + 1))) return std::nullopt;
  const std::string_view kind_name = rest.substr(0, dash);
  for (std::size_t k = 0; k < kKindNames.size(); ++k) {
    if (kind_name == kKindNames[k]) {
      return Leftover{static_cast<HiddenKind>(k), std::string(entry.substr(1, mark - 1))};
    }
  }
  return std::nullopt;
}

std::string LeftoverLine(const std::string& path, const Leftover& leftover) {
  const std::string image = PrintableText(leftover.image_name);
  std::string line =
      "marvoc: left over by an interrupted --fix-headers run: " + PrintableText(path);
  switch (leftover.kind) {
    case HiddenKind::kNew:
    case HiddenKind::kRestore:
      line += " (an unfinished copy for " + image + ", which was left whole; it can be removed)";
      break;
    case HiddenKind::kOld:
      line += " (" + image + " as it was before the change; keep it until " + image +
              " is checked, then remove it)";
      break;
    case HiddenKind::kCopy:
      line += " (an unfinished backup copy of " + image + "; it can be removed)";
      break;
  }
  return line;
}

}  // namespace marvoc::repair
