#include "linux_fs/short_names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

// Appends to `out` the alias characters of `text`, upper case, until `out` holds `limit`.
void AppendAliasChars(std::string_view text, std::size_t limit, char* out, std::size_t& size) {
  for (const char raw : text) {
    if (size == limit) return;
    const auto c = static_cast<unsigned char>(UpperCaseAscii(raw));
    if (IsAliasChar(c)) out[size++] = static_cast<char>(c);
  }
}

// The base and extension an alias is built from: the name up to its last "." (leading dots do
// not start an extension) and the characters after it, as alias characters.
struct AliasStem {
  char base[kAliasBaseChars];
  std::size_t base_size = 0;
  char extension[kAliasExtensionChars];
  std::size_t extension_size = 0;

  // The stem as one number (alias characters are 7-bit and never zero, so no two stems share
  // one): what remembers each stem's next alias number.
  std::uint64_t Key() const {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < kAliasBaseChars; ++i) {
      key = key << 7 | (i < base_size ? static_cast<unsigned char>(base[i]) : 0u);
    }
    for (std::size_t i = 0; i < kAliasExtensionChars; ++i) {
      key = key << 7 | (i < extension_size ? static_cast<unsigned char>(extension[i]) : 0u);
    }
    return key;
  }
};

AliasStem StemOf(std::string_view host_name) {
  std::size_t first = host_name.find_first_not_of('.');
  if (first == std::string_view::npos) first = host_name.size();
  const std::string_view rest = host_name.substr(first);
  const std::size_t dot = rest.rfind('.');
  AliasStem stem;
  AppendAliasChars(rest.substr(0, dot), kAliasBaseChars, stem.base, stem.base_size);
  if (dot != std::string_view::npos) {
    AppendAliasChars(rest.substr(dot + 1), kAliasExtensionChars, stem.extension,
                     stem.extension_size);
  }
  return stem;
}

// BASE~N.EXT: as much of the base as leaves the name part at most 8 characters with "~N".
ShortName AliasFor(const AliasStem& stem, unsigned number) {
  char digits[10];
  std::size_t digit_count = 0;
  do {
    digits[digit_count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  const std::size_t tail = digit_count + 1;
  const std::size_t room = tail < kMaxNameChars ? kMaxNameChars - tail : 0;
  ShortName alias;
  std::size_t size = std::min(room, stem.base_size);
  std::memcpy(alias.text, stem.base, size);
  alias.text[size++] = '~';
  while (digit_count > 0) alias.text[size++] = digits[--digit_count];
  if (stem.extension_size != 0) {
    alias.text[size++] = '.';
    std::memcpy(alias.text + size, stem.extension, stem.extension_size);
    size += stem.extension_size;
  }
  alias.size = static_cast<std::uint8_t>(size);
  return alias;
}

// The upper-case form of a valid short name.
ShortName UpperCaseShortName(std::string_view host_name) {
  ShortName name;
  for (std::size_t i = 0; i < host_name.size(); ++i) name.text[i] = UpperCaseAscii(host_name[i]);
  name.size = static_cast<std::uint8_t>(host_name.size());
  return name;
}

// Every bit of the input moves about half the bits of the result (MurmurHash3's finalizer).
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDu;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53u;
  return x ^ x >> 33;
}

// Hash and equality of the whole fixed buffer: two loads each, no loop over the characters.
std::uint64_t HashOf(const ShortName& name) {
  std::uint64_t low, high;
  std::memcpy(&low, name.text, 8);
  std::memcpy(&high, name.text + 8, 8);
  return Mix(low ^ Mix(high + 0x9E3779B97F4A7C15u));
}

bool SameName(const ShortName& a, const ShortName& b) {
  return std::memcmp(&a, &b, sizeof(ShortName)) == 0;
}

// The short names given so far: open addressing over the buffers that hold them, each slot a
// name's index and its hash, so that a directory of many thousands of names costs no allocation
// per name and a probe rarely has to look at a name itself.
class TakenNames {
 public:
  // `names` is where the taken names are kept; it must not move while the set is in use.
  TakenNames(const std::vector<ShortName>& names, std::size_t expected)
      : names_(names), slots_(std::bit_ceil(expected * 2 + 16)) {}

  // Where `name` is, or the free slot where it would go: each candidate is hashed once, for
  // the look-up and the insertion both.
  struct Probe {
    bool found;
    std::size_t slot;
    std::uint32_t hash;
  };
  Probe Find(const ShortName& name) const {
    const std::uint64_t hash = HashOf(name);
    const auto short_hash = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot& slot = slots_[i];
      if (slot.index == kFree) return Probe{false, i, short_hash};
      if (slot.hash == short_hash && SameName(names_[slot.index], name)) {
        return Probe{true, i, short_hash};
      }
    }
  }
  // Takes names[index] into the free slot a Find of it gave.
  void Insert(const Probe& probe, std::size_t index) {
    slots_[probe.slot] = Slot{probe.hash, static_cast<std::uint32_t>(index)};
  }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t index = kFree;
  };
  std::size_t Mask() const { return slots_.size() - 1; }

  const std::vector<ShortName>& names_;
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

std::vector<ShortName> AssignShortNames(std::span<const std::string_view> sorted_host_names) {
  const std::size_t count = sorted_host_names.size();
  std::vector<ShortName> short_names(count);
  TakenNames taken(short_names, count);

  // Real short names first, so that no alias can take one of them away.
  std::vector<std::uint32_t> needs_alias;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view host_name = sorted_host_names[i];
    if (IsValidShortName(host_name)) {
      const ShortName upper = UpperCaseShortName(host_name);
      if (const TakenNames::Probe probe = taken.Find(upper); !probe.found) {
        short_names[i] = upper;
        taken.Insert(probe, i);
        continue;
      }
    }
    needs_alias.push_back(static_cast<std::uint32_t>(i));
  }

  // Aliases in host-name order; each stem remembers the next number to try, so a directory of
  // many names sharing a prefix is not probed from ~1 again for every name. Names in byte order
  // come in runs of one stem, so the last stem's counter is kept at hand.
  std::unordered_map<std::uint64_t, unsigned> next_number;
  std::uint64_t last_key = 0;
  unsigned* last_number = nullptr;
  for (const std::uint32_t i : needs_alias) {
    const AliasStem stem = StemOf(sorted_host_names[i]);
    const std::uint64_t key = stem.Key();
    if (last_number == nullptr || key != last_key) {
      last_key = key;
      last_number = &next_number.try_emplace(key, 1).first->second;
    }
    unsigned& number = *last_number;
    ShortName alias = AliasFor(stem, number);
    TakenNames::Probe probe = taken.Find(alias);
    while (probe.found) {
      alias = AliasFor(stem, ++number);
      probe = taken.Find(alias);
    }
    ++number;
    short_names[i] = alias;
    taken.Insert(probe, i);
  }
  return short_names;
}

std::vector<std::string> AssignShortNames(const std::vector<std::string>& sorted_host_names) {
  const std::vector<std::string_view> views(sorted_host_names.begin(), sorted_host_names.end());
  std::vector<std::string> short_names;
  short_names.reserve(views.size());
  for (const ShortName& name : AssignShortNames(views)) short_names.emplace_back(name.view());
  return short_names;
}

}  // namespace marvoc
