#pragma once
// What a reader gives back: the database, or where and why parsing stopped. A reader that
// stops keeps no entry: a broken database is refused whole, so no match comes from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dat/dat_entry.h"

namespace marvoc::dat {

struct ParseError {
  std::string message;     // what was wrong ("unterminated string", "bad sha1 'XYZ'")
  std::uint64_t line = 0;  // 1-based line where parsing stopped
  std::uint64_t byte = 0;  // 0-based byte offset where parsing stopped
};

struct ParseOutcome {
  Database database;
  std::optional<ParseError> error;
  bool ok() const { return !error.has_value(); }
};

// "line L (byte B): MESSAGE"
std::string DescribeError(const ParseError& error);

// The 1-based line of byte `offset` in `text`.
std::uint64_t LineOf(std::string_view text, std::uint64_t offset);

}  // namespace marvoc::dat
