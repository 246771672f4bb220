/*
 * Splits the text into tokens on demand, moving one position forward and returning views into the
 * text, which must outlive them.
 */
#include "dat/clrmamepro_tokens.h"

namespace marvoc::dat {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

Token ClrmameproTokens::Next() {
  while (position_ < text_.size() && IsSpace(text_[position_])) ++position_;
  Token token;
  token.offset = position_;
  if (position_ >= text_.size()) return token;
  const char c = text_[position_];
  if (c == '(' || c == ')') {
    token.kind = c == '(' ? Token::Kind::kOpen : Token::Kind::kClose;
    token.text = text_.substr(position_, 1);
    ++position_;
    return token;
  }
  if (c == '"') {
    const std::size_t close = text_.find('"', position_ + 1);
    if (close == std::string_view::npos) {
      // The position stays on the opening quote, so offset() points at it and a further call ends
      // the same way.
      unterminated_ = true;
      return token;
    }
    token.kind = Token::Kind::kWord;
    token.text = text_.substr(position_ + 1, close - position_ - 1);
    position_ = close + 1;
    return token;
  }
  // This word is not empty: blanks, parentheses and quotes were handled above. A quote ends it
  // too, so `ab"c"` gives `ab` and then `c`.
  const std::size_t start = position_;
  while (position_ < text_.size()) {
    const char d = text_[position_];
    if (IsSpace(d) || d == '(' || d == ')' || d == '"') break;
    ++position_;
  }
  token.kind = Token::Kind::kWord;
  token.text = text_.substr(start, position_ - start);
  return token;
}

}  // namespace marvoc::dat
