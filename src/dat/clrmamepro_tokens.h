#pragma once
// The words of a clrmamepro text DAT: "(" and ")", quoted strings ("..." without escapes; the
// quotes are not part of the word) and runs of anything else up to white space or a
// parenthesis. Each word knows its byte offset, for errors.

#include <cstdint>
#include <optional>
#include <string_view>

namespace marvoc::dat {

struct Token {
  enum class Kind { kOpen, kClose, kWord, kEnd };
  Kind kind = Kind::kEnd;
  std::string_view text;  // the word (without quotes)
  std::uint64_t offset = 0;
};

class ClrmameproTokens {
 public:
  explicit ClrmameproTokens(std::string_view text) : text_(text) {}

  // The next token; kEnd at the end of the text. An unterminated string makes `Next` give
  // kEnd with `unterminated()` true.
  Token Next();
  bool unterminated() const { return unterminated_; }
  std::uint64_t offset() const { return position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  bool unterminated_ = false;
};

}  // namespace marvoc::dat
