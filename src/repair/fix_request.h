#pragma once
// The words of `marvoc --fix-headers --dat FILE [--dat FILE ...] [--write]
// [--backup DIR | --no-backup] [--format nes2|ines] PATH...`, in any order ("--" ends the
// options). Without --write nothing is written.

#include <span>
#include <string>
#include <vector>

namespace marvoc::repair {

inline constexpr std::string_view kFixHeadersOption = "--fix-headers";

enum class TargetForm { kNes2, kInes };

struct FixRequest {
  std::vector<std::string> dats;
  std::vector<std::string> paths;
  bool write = false;
  bool no_backup = false;
  std::string backup_folder;  // empty: a new folder in the current directory
  TargetForm form = TargetForm::kNes2;
  std::string usage_error;  // set when the words do not make a request
};

// `words`: the command line without the program name and --fix-headers itself.
FixRequest ParseFixRequest(std::span<const char* const> words);

}  // namespace marvoc::repair
