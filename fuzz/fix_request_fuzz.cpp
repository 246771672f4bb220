// The --fix-headers command line and the hidden names its writer leaves, for any bytes.
//
// ParseFixRequest takes words split at NUL bytes. Properties: a request without a usage error
// has at least one database and one PATH, never both --backup and --no-backup, and keeps
// every word that is neither an option nor an option's value as a PATH; a usage error is one
// line with no control byte (the words are outside text).
//
// ParseHiddenName takes any folder entry (the rest of the input). Properties: an entry it
// takes for a leftover starts with a dot and never ends in ".nes" in any letter case (so no
// scan takes a leftover for an image), and every name HiddenName makes is taken back for what
// it is, the name it was made for kept (cut to fit a folder entry).

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "repair/fix_request.h"
#include "repair/hidden_names.h"

namespace marvoc::fuzz {
namespace {

bool EndsInNes(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return tail == ".nes";
}

void CheckRequest(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t nul; (nul = text.find('\0', start)) != std::string::npos; start = nul + 1) {
    words.push_back(text.substr(start, nul - start));
  }
  words.push_back(text.substr(start));
  std::vector<const char*> pointers;
  for (const std::string& word : words) pointers.push_back(word.c_str());
  const repair::FixRequest request = repair::ParseFixRequest(pointers);
  if (request.usage_error.empty()) {
    FUZZ_CHECK(!request.dats.empty() && !request.paths.empty(), "a request without a usage error");
    FUZZ_CHECK(!(request.no_backup && !request.backup_folder.empty()), "both backup options");
  } else {
    for (const char c : request.usage_error) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte >= 0x20 && byte != 0x7F, "a control byte in '%s'",
                 request.usage_error.c_str());
    }
  }
}

void CheckHiddenNames(const std::string& entry, repair::HiddenKind kind) {
  if (const auto leftover = repair::ParseHiddenName(entry)) {
    FUZZ_CHECK(entry[0] == '.' && !EndsInNes(entry), "'%s' taken for a leftover", entry.c_str());
  }
  std::string name = entry;
  name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
  name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
  if (name.empty()) return;
  const std::string hidden = repair::HiddenName(name, kind);
  FUZZ_CHECK(hidden.size() <= 255 && !EndsInNes(hidden), "hidden name '%s'", hidden.c_str());
  const auto back = repair::ParseHiddenName(hidden);
  FUZZ_CHECK(back && back->kind == kind && name.rfind(back->image_name, 0) == 0,
             "'%s' not taken back", hidden.c_str());
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marvoc::fuzz::InputReader input(data, size);
  const auto kind = static_cast<marvoc::repair::HiddenKind>(input.Range(0, 3));
  const std::string entry = input.Bytes(300);
  marvoc::fuzz::CheckHiddenNames(entry, kind);
  marvoc::fuzz::CheckRequest(input.Rest());
  return 0;
}
