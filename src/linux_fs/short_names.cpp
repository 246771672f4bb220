#include "linux_fs/short_names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "file_system/dos_characters.h"

namespace marvoc {
namespace {

constexpr std::size_t kMaxNameChars = 8;
constexpr std::size_t kMaxExtensionChars = 3;
constexpr std::size_t kAliasBaseChars = 6;
constexpr std::size_t kAliasExtensionChars = 3;

// Characters that can stand in a short name taken over from the host as it is: what name
// resolution passes through (byte 127 included), less the blank, the wildcards and the dot.
bool IsShortNameChar(unsigned char c) {
  if (c < 32 || c >= 128) return false;
  switch (c) {
    case '"': case '+': case ',': case ':': case ';': case '<': case '=': case '>':
    case '[': case ']': case '|': case '*': case '?': case ' ': case '.': case '/':
    case '\\':
      return false;
    default:
      return true;
  }
}

// Characters an alias is made of: letters, digits and the punctuation that can be typed and that
// name resolution passes through.
bool IsAliasChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

std::string AliasChars(std::string_view text, std::size_t limit) {
  std::string out;
  for (char raw : text) {
    if (out.size() == limit) break;
    const auto c = static_cast<unsigned char>(UpperCaseAscii(raw));
    if (IsAliasChar(c)) out.push_back(static_cast<char>(c));
  }
  return out;
}

// The base and extension an alias is built from: the name up to its last "." (leading dots do
// not start an extension) and the characters after it.
struct AliasStem {
  std::string base;
  std::string extension;
};

AliasStem StemOf(std::string_view host_name) {
  std::size_t first = host_name.find_first_not_of('.');
  if (first == std::string_view::npos) first = host_name.size();
  std::string_view rest = host_name.substr(first);
  std::size_t dot = rest.rfind('.');
  AliasStem stem;
  if (dot == std::string_view::npos) {
    stem.base = AliasChars(rest, kAliasBaseChars);
  } else {
    stem.base = AliasChars(rest.substr(0, dot), kAliasBaseChars);
    stem.extension = AliasChars(rest.substr(dot + 1), kAliasExtensionChars);
  }
  return stem;
}

std::string AliasFor(const AliasStem& stem, unsigned number) {
  // Built by appending: GCC 12 warns falsely about operator+ on a temporary here.
  std::string tail(1, '~');
  tail.append(std::to_string(number));
  std::size_t room = tail.size() < kMaxNameChars ? kMaxNameChars - tail.size() : 0;
  std::string alias(stem.base, 0, std::min(room, stem.base.size()));
  alias.append(tail);
  if (!stem.extension.empty()) {
    alias.push_back('.');
    alias.append(stem.extension);
  }
  return alias;
}

// The short names given so far: open addressing over the strings that hold them, each slot a
// name's index and its hash, so that a directory of many thousands of names costs no allocation
// per name and a probe rarely has to look at a name itself.
class TakenNames {
 public:
  // `names` is where the taken names are kept; it must not move while the set is in use.
  TakenNames(const std::vector<std::string>& names, std::size_t expected)
      : names_(names), slots_(std::bit_ceil(expected * 2 + 16)) {}

  bool Contains(std::string_view name) const {
    const std::size_t hash = std::hash<std::string_view>{}(name);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot& slot = slots_[i];
      if (slot.index == kFree) return false;
      if (slot.hash == static_cast<std::uint32_t>(hash) && names_[slot.index] == name) {
        return true;
      }
    }
  }
  // Takes names[index], which must not be there yet.
  void Insert(std::size_t index) {
    const std::size_t hash = std::hash<std::string_view>{}(names_[index]);
    std::size_t i = hash & Mask();
    while (slots_[i].index != kFree) i = (i + 1) & Mask();
    slots_[i] = Slot{static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(index)};
  }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t index = kFree;
  };
  std::size_t Mask() const { return slots_.size() - 1; }

  const std::vector<std::string>& names_;
  std::vector<Slot> slots_;
};

}  // namespace

bool IsValidShortName(std::string_view host_name) {
  std::size_t dot = host_name.find('.');
  std::string_view name = host_name.substr(0, dot);
  std::string_view extension;
  if (dot != std::string_view::npos) {
    extension = host_name.substr(dot + 1);
    if (extension.empty() || extension.size() > kMaxExtensionChars) return false;
  }
  if (name.empty() || name.size() > kMaxNameChars) return false;
  for (std::string_view part : {name, extension}) {
    for (char c : part) {
      if (!IsShortNameChar(static_cast<unsigned char>(c))) return false;
    }
  }
  return true;
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& sorted_host_names) {
  const std::size_t count = sorted_host_names.size();
  std::vector<std::string> short_names(count);
  TakenNames taken(short_names, count);

  // Real short names first, so that no alias can take one of them away.
  std::vector<std::size_t> needs_alias;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& host_name = sorted_host_names[i];
    if (IsValidShortName(host_name)) {
      std::string upper = UpperCaseAscii(host_name);
      if (!taken.Contains(upper)) {
        short_names[i] = std::move(upper);
        taken.Insert(i);
        continue;
      }
    }
    needs_alias.push_back(i);
  }

  // Aliases in host-name order; each stem remembers the next number to try, so a directory of
  // many names sharing a prefix is not probed from ~1 again for every name.
  std::unordered_map<std::string, unsigned> next_number;
  for (std::size_t i : needs_alias) {
    AliasStem stem = StemOf(sorted_host_names[i]);
    unsigned& number = next_number.try_emplace(stem.base + "." + stem.extension, 1).first->second;
    std::string alias = AliasFor(stem, number);
    while (taken.Contains(alias)) alias = AliasFor(stem, ++number);
    ++number;
    short_names[i] = std::move(alias);
    taken.Insert(i);
  }
  return short_names;
}

}  // namespace marvoc
