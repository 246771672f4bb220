#pragma once
// Text from outside (a host name or path, an argument, a name from a database) made safe to
// show: on one line of standard output or standard error, in the progress line, and in JSON.
// The rule is the same everywhere, so that nothing a terminal would act on reaches it and two
// different names never print the same.

#include <cstdint>
#include <string>
#include <string_view>

namespace marvoc {

// True for a character that outside text never shows as itself: the C0 controls, DEL, the C1
// controls (U+0080-U+009F), the bidirectional controls that reorder what a terminal shows
// (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), and the line and paragraph
// separators (U+2028, U+2029), which end a line for some viewers.
bool IsControlCharacter(std::uint32_t code_point);

// Outside text for a line of text output: each well-formed UTF-8 character that is no control
// character as it is; each byte of a control character, and each byte that is not part of
// well-formed UTF-8 (a raw 0x9B among them), as \xNN with upper-case hex digits; a backslash
// as \\. So the result is one line of valid UTF-8 without controls, and the text can be read
// back from it exactly.
std::string PrintableText(std::string_view text);

// A name typed in the dialogue or a DOS name, for standard error: its bytes are code page
// 437, which a UTF-8 terminal would not show as their characters, so every byte from 0x80 up
// is written as \xNN, and so are the C0 controls and DEL. A backslash is the DOS separator
// and stays as it is.
std::string PrintableDosText(std::string_view text);

// Appends `text` as a JSON string, quotes included. Each sequence that is not well-formed
// UTF-8 becomes U+FFFD; '"' and '\' are escaped, and every control character (as
// IsControlCharacter says) is written as \uXXXX.
void AppendJsonString(std::string& out, std::string_view text);

// True when `bytes` is well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

}  // namespace marvoc
