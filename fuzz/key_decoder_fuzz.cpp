// The terminal key decoder on any byte stream a terminal (or a user pasting) could send.
//
// The first byte picks the form of the input, and bits 1-3 the terminal's character set
// (charsets.h):
//  - bit 0 clear: raw bytes, where 0xF5 stands for the end of the escape wait and 0xF6 for
//    discarding type-ahead (in UTF-8 both bytes otherwise behave like every byte that cannot
//    start a character);
//  - bit 0 set: a raw prefix ended by the escape wait, then code page 437 bytes typed as the
//    glyphs the terminal shows for them.
// Properties: Ctrl-C gives the break at once and nothing else does; the escape wait and a
// discard leave no partial sequence; a printable ASCII byte outside a sequence is that
// character; every glyph the screen shows, typed, is its own byte (or, for an ASCII stand-in,
// that ASCII character); keys are well formed and a
// byte never yields more than two of them.

#include <vector>

#include "charsets.h"
#include "fuzz_support.h"
#include "terminal/terminal_key_decoder.h"

namespace marvoc::fuzz {
namespace {

constexpr std::uint8_t kTimeoutToken = 0xF5;
constexpr std::uint8_t kClearToken = 0xF6;
constexpr std::uint8_t kCtrlC = 3;

class CheckedDecoder {
 public:
  explicit CheckedDecoder(const TerminalCharset& charset) : charset_(charset), decoder_(charset) {}

  // Feeds one byte and checks what it gave.
  void Feed(std::uint8_t byte) {
    const bool was_partial = decoder_.HasPartial();
    decoder_.Feed(byte);
    const std::vector<Key> keys = Drain();
    FUZZ_CHECK(keys.size() <= 2, "byte 0x%02X gave %zu keys", byte, keys.size());
    int breaks = 0;
    for (const Key& key : keys) breaks += key.code == KeyCode::kBreak ? 1 : 0;
    if (byte == kCtrlC) {
      FUZZ_CHECK(!decoder_.HasPartial(), "Ctrl-C left a partial sequence");
      FUZZ_CHECK(breaks == 1 && keys.back().code == KeyCode::kBreak,
                 "Ctrl-C (partial before: %d) gave %d breaks in %zu keys", was_partial, breaks,
                 keys.size());
    } else {
      FUZZ_CHECK(breaks == 0, "byte 0x%02X gave a break", byte);
    }
    if (!was_partial && byte >= 0x20 && byte < 0x7F) {
      FUZZ_CHECK(keys.size() == 1 && keys[0] == CharacterKey(byte),
                 "printable byte 0x%02X outside a sequence gave %zu keys", byte, keys.size());
    }
  }

  void Timeout() {
    decoder_.Timeout();
    FUZZ_CHECK(!decoder_.HasPartial(), "the escape wait left a partial sequence");
    FUZZ_CHECK(Drain().size() <= 1, "the escape wait gave more than one key");
  }

  void Clear() {
    decoder_.Clear();
    FUZZ_CHECK(!decoder_.HasPartial() && !decoder_.HasKey(), "a discard kept something");
  }

  bool HasPartial() const { return decoder_.HasPartial(); }

  // Types a code page 437 byte as its glyph; only outside a sequence.
  void TypeGlyph(std::uint8_t byte) {
    const std::string_view glyph = charset_.Glyph(byte);
    for (const char c : glyph) decoder_.Feed(static_cast<std::uint8_t>(c));
    const std::vector<Key> keys = Drain();
    // A glyph written as ASCII (byte 0's blank, a stand-in) types that ASCII character.
    const auto first = static_cast<std::uint8_t>(glyph[0]);
    const bool ascii = glyph.size() == 1 && first >= 0x20 && first < 0x7F;
    const Key expected = CharacterKey(ascii ? first : byte);
    FUZZ_CHECK(keys.size() == 1 && keys[0] == expected && !decoder_.HasPartial(),
               "the glyph of byte 0x%02X typed gave %zu keys, the first %d/%d", byte, keys.size(),
               keys.empty() ? -1 : static_cast<int>(keys[0].code),
               keys.empty() ? -1 : keys[0].character);
  }

 private:
  std::vector<Key> Drain() {
    std::vector<Key> keys;
    while (decoder_.HasKey()) {
      const Key key = decoder_.TakeKey();
      FUZZ_CHECK(key.code != KeyCode::kEndOfInput, "a terminal byte gave the end of input");
      FUZZ_CHECK(key.code == KeyCode::kCharacter || key.character == 0,
                 "special key %d carries character %d", static_cast<int>(key.code), key.character);
      keys.push_back(key);
    }
    return keys;
  }

  const TerminalCharset& charset_;
  TerminalKeyDecoder decoder_;
};

void FeedRaw(CheckedDecoder& decoder, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kTimeoutToken) {
      decoder.Timeout();
    } else if (byte == kClearToken) {
      decoder.Clear();
    } else {
      decoder.Feed(byte);
    }
  }
}

}  // namespace
}  // namespace marvoc::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvoc::fuzz;
  InputReader input(data, size);
  const std::uint8_t form = input.Byte();
  CheckedDecoder decoder(CharsetNumber(form >> 1));
  if ((form & 1) == 0) {
    FeedRaw(decoder, input.Rest());
    return 0;
  }
  FeedRaw(decoder, input.Bytes(16));
  decoder.Timeout();
  while (!input.empty()) decoder.TypeGlyph(input.Byte());
  return 0;
}
