#include "terminal/terminal_key_decoder.h"

#include <optional>
#include <vector>

#include "terminal/terminal_glyphs.h"

namespace marvoc {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kMaxParams = 32;

// The xterm modifier parameter: 1 + a bit mask of Shift (1), Alt (2), Ctrl (4), Meta (8).
struct Modifiers {
  bool ctrl = false;
  bool alt = false;  // Alt or Meta
};

Modifiers DecodeModifiers(int parameter) {
  if (parameter <= 1) return {};
  const int mask = parameter - 1;
  return Modifiers{(mask & 4) != 0, (mask & (2 | 8)) != 0};
}

// "1;5" -> {1, 5}; an empty field is 0. nullopt when anything but digits and ';' is there
// (private markers, sub-parameters, intermediates: nothing a key of ours sends).
std::optional<std::vector<int>> SplitParameters(const std::string& params) {
  std::vector<int> values{0};
  for (char c : params) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (values.back() < 10000) values.back() = values.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return values;
}

bool IsFunctionKeyNumber(int n) {
  // F1-F5, F6-F10, F11-F14 (F13 and up are the shifted F keys of vt220-style terminals),
  // F15-F16, F17-F20.
  return (n >= 11 && n <= 15) || (n >= 17 && n <= 21) || (n >= 23 && n <= 26) || n == 28 ||
         n == 29 || (n >= 31 && n <= 34);
}

// Left/Right/Home/End with their modifiers: Ctrl gives the word moves and Ctrl-End, Shift alone
// changes nothing, Alt makes them unsupported.
Key CursorKey(KeyCode plain, Modifiers m) {
  if (m.alt) return SpecialKey(KeyCode::kOtherSpecial);
  if (!m.ctrl) return SpecialKey(plain);
  switch (plain) {
    case KeyCode::kLeft:
      return SpecialKey(KeyCode::kCtrlLeft);
    case KeyCode::kRight:
      return SpecialKey(KeyCode::kCtrlRight);
    case KeyCode::kEnd:
      return SpecialKey(KeyCode::kCtrlEnd);
    default:
      return SpecialKey(KeyCode::kOtherSpecial);
  }
}

// The finals that CSI and SS3 sequences share: the cursor keys with their modifiers and F1-F4.
std::optional<Key> SharedFinalKey(std::uint8_t final_byte, Modifiers m) {
  switch (final_byte) {
    case 'C':
      return CursorKey(KeyCode::kRight, m);
    case 'D':
      return CursorKey(KeyCode::kLeft, m);
    case 'H':
      return CursorKey(KeyCode::kHome, m);
    case 'F':
      return CursorKey(KeyCode::kEnd, m);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return SpecialKey(KeyCode::kFunction);
    default:
      return std::nullopt;
  }
}

}  // namespace

Key TerminalKeyDecoder::TakeKey() {
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalKeyDecoder::Clear() {
  keys_.clear();
  state_ = State::kGround;
  params_.clear();
  params_overflow_ = false;
  alt_ = false;
  utf8_remaining_ = 0;
}

void TerminalKeyDecoder::Emit(Key key) {
  if (alt_) {
    alt_ = false;
    key = SpecialKey(KeyCode::kOtherSpecial);
  }
  keys_.push_back(key);
}

void TerminalKeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kEscape:
      Escape(byte);
      break;
    case State::kCsi:
      Csi(byte);
      break;
    case State::kSs3:
      Ss3(byte);
      break;
    case State::kLinuxFunction:
      LinuxFunction(byte);
      break;
    case State::kUtf8:
      Utf8(byte);
      break;
  }
}

void TerminalKeyDecoder::Timeout() {
  switch (state_) {
    case State::kGround:
      return;
    case State::kEscape:
      state_ = State::kGround;
      Emit(KeyCode::kEscape);
      return;
    case State::kUtf8:
      state_ = State::kGround;
      Emit(KeyCode::kRefused);
      return;
    default:
      // ESC [ or ESC O with nothing after (Alt-[ / Alt-O), or a sequence cut short.
      state_ = State::kGround;
      Emit(KeyCode::kOtherSpecial);
      return;
  }
}

void TerminalKeyDecoder::Ground(std::uint8_t byte) {
  switch (byte) {
    case kEsc:
      state_ = State::kEscape;
      return;
    case 3:
      Emit(KeyCode::kBreak);
      return;
    case 13:
    case 10:
      Emit(KeyCode::kEnter);
      return;
    case 9:
      Emit(KeyCode::kTab);
      return;
    case 8:
    case 127:
      Emit(KeyCode::kBackspace);
      return;
    case 0:
      // Ctrl-Space / Ctrl-@: an extended key on a PC keyboard.
      Emit(KeyCode::kOtherSpecial);
      return;
    default:
      break;
  }
  if (byte < 0x80) {
    // Printable ASCII, and the other Ctrl-letters, which a PC keyboard delivers as those bytes.
    Emit(CharacterKey(byte));
    return;
  }
  if (!charset_.is_utf8()) {
    const std::optional<std::uint8_t> glyph = charset_.TypedByte(byte);
    Emit(glyph ? CharacterKey(*glyph) : SpecialKey(KeyCode::kRefused));
    return;
  }
  StartUtf8(byte);
}

void TerminalKeyDecoder::Escape(std::uint8_t byte) {
  if (byte == '[') {
    state_ = State::kCsi;
    params_.clear();
    params_overflow_ = false;
    return;
  }
  if (byte == 'O') {
    state_ = State::kSs3;
    params_.clear();
    params_overflow_ = false;
    return;
  }
  if (byte == kEsc) {
    // Esc pressed twice: the first one stands alone.
    Emit(KeyCode::kEscape);
    return;
  }
  state_ = State::kGround;
  if (byte < 0x20 || byte == 0x7F) {
    // Esc then a control key (Enter, Ctrl-C, ...): both count, so a break is never lost.
    Emit(KeyCode::kEscape);
    Ground(byte);
    return;
  }
  // Alt with a character: the character is read in full, then reported as unsupported.
  alt_ = true;
  Ground(byte);
}

void TerminalKeyDecoder::Csi(std::uint8_t byte) {
  if (byte >= 0x20 && byte <= 0x3F) {
    if (params_.size() < kMaxParams) {
      params_.push_back(static_cast<char>(byte));
    } else {
      params_overflow_ = true;
    }
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::kGround;
    FinishCsi(byte);
    return;
  }
  // Not part of a sequence: the sequence so far was some unknown key, the byte starts anew.
  state_ = State::kGround;
  Emit(KeyCode::kOtherSpecial);
  Ground(byte);
}

void TerminalKeyDecoder::FinishCsi(std::uint8_t final_byte) {
  const auto values = params_overflow_ ? std::nullopt : SplitParameters(params_);
  if (!values) {
    Emit(KeyCode::kOtherSpecial);
    return;
  }
  const std::vector<int>& p = *values;
  if (final_byte == '~') {
    const Modifiers m = DecodeModifiers(p.size() > 1 ? p[1] : 1);
    switch (p[0]) {
      case 1:
      case 7:
        Emit(CursorKey(KeyCode::kHome, m));
        return;
      case 4:
      case 8:
        Emit(CursorKey(KeyCode::kEnd, m));
        return;
      case 2:
        Emit(m.ctrl || m.alt ? KeyCode::kOtherSpecial : KeyCode::kInsert);
        return;
      case 3:
        Emit(m.ctrl || m.alt ? KeyCode::kOtherSpecial : KeyCode::kDelete);
        return;
      default:
        Emit(IsFunctionKeyNumber(p[0]) ? KeyCode::kFunction : KeyCode::kOtherSpecial);
        return;
    }
  }
  if (final_byte == '[' && params_.empty()) {
    state_ = State::kLinuxFunction;
    return;
  }
  // Letter finals carry the modifier as the second parameter (CSI 1;5D) or, in older forms,
  // as the only one (CSI 5D).
  const int modifier = p.size() > 1 ? p[1] : p[0];
  if (const auto key = SharedFinalKey(final_byte, DecodeModifiers(modifier))) {
    Emit(*key);
    return;
  }
  switch (final_byte) {
    case 'c':  // rxvt Shift-Right / Shift-Left
      Emit(KeyCode::kRight);
      return;
    case 'd':
      Emit(KeyCode::kLeft);
      return;
    default:
      Emit(KeyCode::kOtherSpecial);
      return;
  }
}

void TerminalKeyDecoder::Ss3(std::uint8_t byte) {
  if (((byte >= '0' && byte <= '9') || byte == ';') && params_.size() < kMaxParams) {
    // Old xterm puts the modifier here: ESC O 5 D.
    params_.push_back(static_cast<char>(byte));
    return;
  }
  state_ = State::kGround;
  if (byte < 0x20 || byte > 0x7E) {
    Emit(KeyCode::kOtherSpecial);
    Ground(byte);
    return;
  }
  FinishSs3(byte);
}

void TerminalKeyDecoder::FinishSs3(std::uint8_t final_byte) {
  const auto values = SplitParameters(params_);
  if (const auto key = SharedFinalKey(final_byte, DecodeModifiers(values ? values->back() : 1))) {
    Emit(*key);
    return;
  }
  switch (final_byte) {
    case 'c':  // rxvt Ctrl-Right / Ctrl-Left
      Emit(KeyCode::kCtrlRight);
      return;
    case 'd':
      Emit(KeyCode::kCtrlLeft);
      return;
    case 'M':  // keypad Enter in application mode
      Emit(KeyCode::kEnter);
      return;
    case 'I':
      Emit(KeyCode::kTab);
      return;
    default:
      break;
  }
  // The keypad in application mode sends its characters as ESC O j .. ESC O y.
  static constexpr char kKeypad[] = "*+,-./0123456789";
  if (final_byte >= 'j' && final_byte <= 'y') {
    Emit(CharacterKey(static_cast<std::uint8_t>(kKeypad[final_byte - 'j'])));
    return;
  }
  if (final_byte == 'X') {
    Emit(CharacterKey('='));
    return;
  }
  Emit(KeyCode::kOtherSpecial);
}

void TerminalKeyDecoder::LinuxFunction(std::uint8_t byte) {
  // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
  state_ = State::kGround;
  if (byte < 0x20 || byte > 0x7E) {
    // Not a final: the sequence so far was some unknown key, the byte (Ctrl-C, Enter, the
    // start of a character) is a key of its own.
    Emit(KeyCode::kOtherSpecial);
    Ground(byte);
    return;
  }
  Emit(byte >= 'A' && byte <= 'E' ? KeyCode::kFunction : KeyCode::kOtherSpecial);
}

void TerminalKeyDecoder::StartUtf8(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    code_point_ = lead & 0x1F;
    utf8_remaining_ = 1;
    utf8_minimum_ = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    code_point_ = lead & 0x0F;
    utf8_remaining_ = 2;
    utf8_minimum_ = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    code_point_ = lead & 0x07;
    utf8_remaining_ = 3;
    utf8_minimum_ = 0x10000;
  } else {
    // A stray continuation byte or a byte that never starts UTF-8.
    Emit(KeyCode::kRefused);
    return;
  }
  state_ = State::kUtf8;
}

void TerminalKeyDecoder::Utf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    // The character was cut short; the byte is a key of its own.
    state_ = State::kGround;
    Emit(KeyCode::kRefused);
    Ground(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_remaining_ > 0) return;
  state_ = State::kGround;
  const bool well_formed = code_point_ >= utf8_minimum_ && code_point_ <= 0x10FFFF &&
                           !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
  if (!well_formed) {
    Emit(KeyCode::kRefused);
    return;
  }
  EmitCharacter(code_point_);
}

void TerminalKeyDecoder::EmitCharacter(char32_t code_point) {
  const std::optional<std::uint8_t> byte = Cp437FromCodePoint(code_point);
  Emit(byte ? CharacterKey(*byte) : SpecialKey(KeyCode::kRefused));
}

}  // namespace marvoc
