#pragma once
// One step through UTF-8: how long the well-formed character at a position is.

#include <cstddef>
#include <string_view>

namespace marvoc {

// The length (1-4) of the well-formed UTF-8 character starting at `bytes[at]`, or 0 when the
// bytes there are not one: a stray continuation byte, an overlong form, a surrogate, a value
// past U+10FFFF, or a sequence cut short by the end or by a byte that does not continue it.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at);

// The bytes to pass over where Utf8SequenceLength is 0: the lead byte and the continuation
// bytes that still fitted it, at least 1 (a character cut short is one bad sequence, and the
// byte that cut it starts the next).
std::size_t Utf8BadSequenceLength(std::string_view bytes, std::size_t at);

}  // namespace marvoc
