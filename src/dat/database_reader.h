#pragma once
// A database file of any of the three formats, told apart by content: XML whose root is
// <nes20db> is the NES 2.0 database, other XML is Logiqx, text opening with a word and "(" is
// clrmamepro. A file that cannot be read or parsed gives an error naming the file and the
// place where parsing stopped.

#include <span>
#include <string>
#include <string_view>

#include "dat/parse_outcome.h"

namespace marvoc::dat {

// Tells the format from the first bytes and parses with its reader.
ParseOutcome ParseDatabase(std::string_view text);

struct LoadOutcome {
  Database database;
  // "line L (byte B): MESSAGE", or the system's reason ("No such file or directory"); empty
  // when loaded. Raw text from the file: escape it before printing.
  std::string error;
  bool ok() const { return error.empty(); }
};

LoadOutcome LoadDatabase(const std::string& path);

}  // namespace marvoc::dat
