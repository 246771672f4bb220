#pragma once
// Text from outside (an argument, a typed answer, a host name) made safe for one line of
// standard error: control bytes and DEL become \xNN, so the line stays one line and sends a
// terminal nothing it would act on. Bytes from 0x80 up are kept (a host name in UTF-8) unless
// `escape_high_bytes` asks for them as \xNN too (a typed answer, whose bytes are code page 437).

#include <string>
#include <string_view>

namespace marvoc {

std::string PrintableText(std::string_view text, bool escape_high_bytes = false);

// A host path: its bytes from 0x80 up are kept when the whole is valid UTF-8 without C1
// controls (as host names mostly are) and escaped otherwise (a DOS name's code page 437 bytes,
// a name in another set).
std::string PrintableHostPath(std::string_view path);

// True when `bytes` is well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// True when `bytes` is well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

}  // namespace marvoc
