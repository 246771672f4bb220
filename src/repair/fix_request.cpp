#include "repair/fix_request.h"

#include "runtime/printable_text.h"

namespace marvoc::repair {

FixRequest ParseFixRequest(std::span<const char* const> words) {
  FixRequest request;
  const auto fail = [&request](std::string why) {
    if (request.usage_error.empty()) request.usage_error = std::move(why);
  };
  bool options_ended = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // An option that takes a value: the next word, whatever it looks like.
    const auto value = [&](std::string_view option) -> std::string {
      if (i + 1 >= words.size()) {
        fail(std::string(option) + " needs a value");
        return {};
      }
      return words[++i];
    };
    if (options_ended || word.size() < 2 || word[0] != '-') {
      request.paths.emplace_back(word);
    } else if (word == "--") {
      options_ended = true;
    } else if (word == "--dat") {
      request.dats.push_back(value(word));
    } else if (word == "--write") {
      request.write = true;
    } else if (word == "--no-backup") {
      request.no_backup = true;
    } else if (word == "--backup") {
      request.backup_folder = value(word);
      if (request.backup_folder.empty() && request.usage_error.empty()) {
        fail("--backup needs a folder");
      }
    } else if (word == "--format") {
      const std::string form = value(word);
      if (form == "nes2") {
        request.form = TargetForm::kNes2;
      } else if (form == "ines") {
        request.form = TargetForm::kInes;
      } else if (request.usage_error.empty()) {
        fail("--format takes nes2 or ines, not '" + PrintableText(form) + "'");
      }
    } else {
      fail("unknown option '" + PrintableText(word) + "' for --fix-headers");
    }
  }
  if (!request.backup_folder.empty() && request.no_backup) {
    fail("--backup and --no-backup cannot go together");
  }
  if (request.dats.empty()) fail("--fix-headers needs at least one --dat FILE");
  if (request.paths.empty()) fail("--fix-headers needs at least one PATH");
  return request;
}

}  // namespace marvoc::repair
