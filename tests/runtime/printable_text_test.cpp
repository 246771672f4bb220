/*
 * Runs IsValidUtf8 over a table of well-formed and malformed byte strings.
 */
#include "runtime/printable_text.h"

#include <gtest/gtest.h>

namespace marvoc {
namespace {

TEST(PrintableText, Utf8Validity) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  // C0 AF and E0 80 AF are overlong forms of '/', ED A0 80 is a surrogate, F4 90 80 80 lies past
  // U+10FFFF.
  for (const Case& c :
       {Case{"plain", true}, Case{"\xC3\xA9", true}, Case{"\xE2\x82\xAC", true},
        Case{"\xF0\x9F\x8E\xAE", true}, Case{"\xC0\xAF", false}, Case{"\xE0\x80\xAF", false},
        Case{"\xED\xA0\x80", false}, Case{"\xF4\x90\x80\x80", false}, Case{"\xC3", false},
        Case{"\x80", false}, Case{"\xF5\x80\x80\x80", false}}) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

}  // namespace
}  // namespace marvoc
