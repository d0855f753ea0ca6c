#include "host/key_decoder.h"

#include <array>
#include <optional>

#include "host/cp437.h"
#include "host/csi_params.h"
#include "host/kitty_keys.h"
#include "machine/keys.h"

namespace travlex {
namespace {

// Keys that are not characters, with what the BIOS reports for them alone and
// with Shift, Ctrl or Alt (Alt wins over Ctrl, Ctrl over Shift).
enum class Named : uint8_t {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Enter, Tab, Backspace, Esc, None,
};

struct Variants {
  Key plain, shift, ctrl, alt;
};

constexpr Variants Ext(uint8_t plain, uint8_t shift, uint8_t ctrl, uint8_t alt) {
  return {{0, plain}, {0, shift}, {0, ctrl}, {0, alt}};
}

constexpr std::array<Variants, static_cast<int>(Named::None)> kNamed{{
    Ext(72, 72, 141, 152),   // Up
    Ext(80, 80, 145, 160),   // Down
    Ext(75, 75, 115, 155),   // Left
    Ext(77, 77, 116, 157),   // Right
    Ext(71, 71, 119, 151),   // Home
    Ext(79, 79, 117, 159),   // End
    Ext(73, 73, 132, 153),   // PgUp
    Ext(81, 81, 118, 161),   // PgDn
    Ext(82, 82, 146, 162),   // Ins
    Ext(83, 83, 147, 163),   // Del
    Ext(59, 84, 94, 104),    // F1
    Ext(60, 85, 95, 105),    // F2
    Ext(61, 86, 96, 106),    // F3
    Ext(62, 87, 97, 107),    // F4
    Ext(63, 88, 98, 108),    // F5
    Ext(64, 89, 99, 109),    // F6
    Ext(65, 90, 100, 110),   // F7
    Ext(66, 91, 101, 111),   // F8
    Ext(67, 92, 102, 112),   // F9
    Ext(68, 93, 103, 113),   // F10
    Ext(133, 135, 137, 139), // F11
    Ext(134, 136, 138, 140), // F12
    {{13, 28}, {13, 28}, {10, 28}, {0, 28}},   // Enter
    {{9, 15}, {0, 15}, {0, 148}, {0, 165}},    // Tab
    {{8, 14}, {8, 14}, {127, 14}, {0, 14}},    // Backspace
    {{27, 1}, {27, 1}, {27, 1}, {0, 1}},       // Esc
}};

// Modifier bits of xterm and kitty sequences (the parameter is 1 + bits).
constexpr int kModShift = kmod::kShift;
constexpr int kModAlt = kmod::kAlt;
constexpr int kModCtrl = kmod::kCtrl;
constexpr int kModCaps = kmod::kCapsLock;

constexpr int kRelease = static_cast<int>(KeyAction::Release);
// xterm's modifyOtherKeys form of a key: CSI 27;mods;code ~.
constexpr int kModifyOtherKeys = 27;

Key Variant(Named k, int mods) {
  const Variants& v = kNamed[static_cast<int>(k)];
  if (mods & kModAlt) return v.alt;
  if (mods & kModCtrl) return v.ctrl;
  if (mods & kModShift) return v.shift;
  return v.plain;
}

// CSI/SS3 final letters of the cursor block and F1-F4.
Named LetterKey(char final) {
  switch (final) {
    case 'A': return Named::Up;
    case 'B': return Named::Down;
    case 'C': return Named::Right;
    case 'D': return Named::Left;
    case 'H': return Named::Home;
    case 'F': return Named::End;
    case 'P': return Named::F1;
    case 'Q': return Named::F2;
    case 'R': return Named::F3;
    case 'S': return Named::F4;
    default: return Named::None;
  }
}

// CSI number ~ keys.
struct TildeName {
  int number;
  Named key;
};
constexpr TildeName kTildeKeys[] = {
    {kkey::kHome, Named::Home}, {kkey::kHomeOld, Named::Home}, {kkey::kInsert, Named::Ins},
    {kkey::kDelete, Named::Del}, {kkey::kEnd, Named::End},     {kkey::kEndOld, Named::End},
    {kkey::kPageUp, Named::PgUp}, {kkey::kPageDown, Named::PgDn}, {kkey::kF1, Named::F1},
    {kkey::kF2, Named::F2},     {kkey::kF3, Named::F3},         {kkey::kF4, Named::F4},
    {kkey::kF5, Named::F5},     {kkey::kF6, Named::F6},         {kkey::kF7, Named::F7},
    {kkey::kF8, Named::F8},     {kkey::kF9, Named::F9},         {kkey::kF10, Named::F10},
    {kkey::kF11, Named::F11},   {kkey::kF12, Named::F12},
};
Named TildeKey(int n) {
  for (const TildeName& t : kTildeKeys) {
    if (t.number == n) return t.key;
  }
  return Named::None;
}

// Kitty's keypad keys from KP_0 (57399) to KP_BEGIN (57427): with Num Lock
// a keypad character with the key's own scan code, else a cursor key.
struct KeypadKey {
  Key key;
  Named named;
};
constexpr int kKeypadFirst = kkey::kKp0;
constexpr std::array<KeypadKey, 29> kKeypad{{
    {{'0', 82}, Named::None}, {{'1', 79}, Named::None}, {{'2', 80}, Named::None},
    {{'3', 81}, Named::None}, {{'4', 75}, Named::None}, {{'5', 76}, Named::None},
    {{'6', 77}, Named::None}, {{'7', 71}, Named::None}, {{'8', 72}, Named::None},
    {{'9', 73}, Named::None}, {{'.', 83}, Named::None}, {{'/', 53}, Named::None},
    {{'*', 55}, Named::None}, {{'-', 74}, Named::None}, {{'+', 78}, Named::None},
    {{}, Named::Enter},       {{'=', 13}, Named::None}, {{',', 51}, Named::None},
    {{}, Named::Left},        {{}, Named::Right},       {{}, Named::Up},
    {{}, Named::Down},        {{}, Named::PgUp},        {{}, Named::PgDn},
    {{}, Named::Home},        {{}, Named::End},         {{}, Named::Ins},
    {{}, Named::Del},         {{}, Named::None},  // KP_BEGIN: no key on a PC
}};

// Kitty's lock keys and what they flip in 0040:0017.
struct LockKey {
  int code;
  uint8_t bit;
};
constexpr LockKey kLocks[] = {
    {kkey::kCapsLock, kbd::kCaps}, {kkey::kScrollLock, kbd::kScroll}, {kkey::kNumLock, kbd::kNum}};

// Kitty's modifier keys, each tracked on its own.
struct ModifierKey {
  int code;
  uint8_t held;  // bit in KeyDecoder::held_
};
constexpr uint8_t kHeldLShift = 0x01, kHeldRShift = 0x02, kHeldLCtrl = 0x04,
                  kHeldRCtrl = 0x08, kHeldLAlt = 0x10, kHeldRAlt = 0x20;
constexpr ModifierKey kModifierKeys[] = {
    {kkey::kLeftShift, kHeldLShift}, {kkey::kRightShift, kHeldRShift}, {kkey::kLeftCtrl, kHeldLCtrl},
    {kkey::kRightCtrl, kHeldRCtrl},  {kkey::kLeftAlt, kHeldLAlt},     {kkey::kRightAlt, kHeldRAlt},
};

constexpr std::string_view kUsPlain = "`1234567890-=[]\\;',./";
constexpr std::string_view kUsShifted = "~!@#$%^&*()_+{}|:\"<>?";

char32_t Shifted(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 128) {
    const auto at = kUsPlain.find(static_cast<char>(c));
    return at == std::string_view::npos ? c : static_cast<char32_t>(kUsShifted[at]);
  }
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1 small letters
  return c;
}

char32_t SwapCase(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 'A' && c <= 'Z') return c + 32;
  return c;
}

std::optional<Key> CharacterKey(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return keys::Char(static_cast<uint8_t>(c));
  if (auto code = UnicodeToCp437(c)) return Key{*code, 0};
  return std::nullopt;
}

// Alt + a main-block key: the key's scan code with ASCII 0; the digit row has
// its own codes (Alt+1 is 120 ... Alt+= 131).
std::optional<Key> AltKey(char32_t c) {
  if (c == ' ') return keys::kSpace;
  if (c >= 'A' && c <= 'Z') c += 32;
  if (c < 0x21 || c > 0x7E) return std::nullopt;
  uint8_t scan = keys::ScanCodeOf(static_cast<uint8_t>(c));
  if (scan >= 2 && scan <= 13) scan = static_cast<uint8_t>(scan + 118);
  if (scan == 0) return std::nullopt;
  return Key{0, scan};
}

// Ctrl + a main-block key, as the BIOS reports it; most keys have none.
std::optional<Key> CtrlKey(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 32;
  if (c >= 'a' && c <= 'z') return keys::Ctrl(static_cast<char>(c));
  switch (c) {
    case '[': return Key{0x1B, 26};
    case ']': return Key{0x1D, 27};
    case '\\': return Key{0x1C, 43};
    case '2': case '@': return Key{0, 3};
    case '6': case '^': return Key{0x1E, 7};
    case '-': case '_': return Key{0x1F, 12};
    case ' ': return keys::kSpace;
    default: return std::nullopt;
  }
}

// A byte typed without ESC before it.
std::optional<Key> ByteKey(uint8_t b) {
  switch (b) {
    case 0x0D: return keys::kEnter;
    case 0x7F: case 0x08: return keys::kBackspace;
    case 0x09: return keys::kTab;
    case 0x00: return Key{0, 3};  // Ctrl+2 / Ctrl+Space
    case 0x1C: return Key{0x1C, 43};
    case 0x1D: return Key{0x1D, 27};
    case 0x1E: return Key{0x1E, 7};
    case 0x1F: return Key{0x1F, 12};
    default: return keys::Char(b);
  }
}

// A byte after ESC: Alt held with that key.
std::optional<Key> EscapedByteKey(uint8_t b) {
  switch (b) {
    case 0x7F: case 0x08: return keys::kAltBackspace;
    case 0x0D: return Variant(Named::Enter, kModAlt);
    case 0x09: return Variant(Named::Tab, kModAlt);
    default: return AltKey(b);
  }
}

int ModsFrom(int parameter) { return parameter > 1 ? parameter - 1 : 0; }
int ModsOf(const CsiParams& p) { return ModsFrom(p.get(1, 0, 1)); }


// The keypad's keys in the application keypad form ESC O <final>.
struct KeypadFinal {
  char final;
  int code;
};
constexpr KeypadFinal kKeypadFinals[] = {
    {'n', kkey::kKpDecimal},  {'o', kkey::kKpDivide}, {'j', kkey::kKpMultiply},
    {'m', kkey::kKpSubtract}, {'k', kkey::kKpAdd},    {'M', kkey::kKpEnter},
    {'X', kkey::kKpEqual},    {'l', kkey::kKpSeparator},
};

// A key given by its protocol number (not a modifier or lock key).
std::vector<Key> NumberedKeys(int code, int mods, int shifted, const std::u32string& text) {
  switch (code) {
    case kkey::kEscape: return {Variant(Named::Esc, mods)};
    case kkey::kEnter: return {Variant(Named::Enter, mods)};
    case kkey::kTab: return {Variant(Named::Tab, mods)};
    case kkey::kBackspace: case 0x08: return {Variant(Named::Backspace, mods)};
    default: break;
  }
  if (code >= kKeypadFirst && code < kKeypadFirst + static_cast<int>(kKeypad.size())) {
    const KeypadKey& kp = kKeypad[code - kKeypadFirst];
    if (kp.named != Named::None) return {Variant(kp.named, mods)};
    if (kp.key.ascii != 0) return {kp.key};
    return {};
  }
  if (code >= kkey::kPrivateFirst && code <= kkey::kPrivateLast) return {};  // keys a PC lacks

  std::optional<Key> k;
  if (mods & kModAlt) {
    k = AltKey(static_cast<char32_t>(code));
  } else if (mods & kModCtrl) {
    k = CtrlKey(static_cast<char32_t>(code));
  } else if (!text.empty()) {
    std::vector<Key> typed;
    for (char32_t cp : text) {
      if (auto t = CharacterKey(cp)) typed.push_back(*t);
    }
    return typed;
  } else {
    auto c = static_cast<char32_t>(code);
    if (mods & kModShift) c = shifted > 0 ? static_cast<char32_t>(shifted) : Shifted(c);
    if (mods & kModCaps) c = SwapCase(c);
    k = CharacterKey(c);
  }
  if (k) return {*k};
  return {};
}

}  // namespace

std::vector<Key> PcKeysOf(const KeyEvent& e) {
  if (e.action == KeyAction::Release || IsModifierKey(e) || IsLockKey(e)) return {};
  if (e.final == 'u') return NumberedKeys(e.code, e.mods, e.shifted, e.text);
  const Named k = e.final == '~' ? TildeKey(e.code) : LetterKey(e.final);
  if (k == Named::None) return {};
  return {Variant(k, e.mods)};
}

std::vector<InputEvent> KeyDecoder::feed(std::string_view bytes) {
  std::vector<InputEvent> out;
  for (char c : bytes) step(static_cast<uint8_t>(c), out);
  return out;
}

std::vector<InputEvent> KeyDecoder::flush() {
  std::vector<InputEvent> out;
  std::optional<Key> k;
  if (state_ == State::Escape) {
    k = keys::kEsc;
  } else if (state_ == State::Csi && sequence_.empty() && !overflow_) {
    k = AltKey('[');
  } else if (state_ == State::Ss3 && sequence_.empty() && !overflow_) {
    k = AltKey('O');
  }
  if (k) out.push_back(InputEvent::Press(*k));
  state_ = State::Ground;
  alt_ = false;
  return out;
}

void KeyDecoder::step(uint8_t b, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::Ground:
      ground(b, out);
      return;
    case State::Escape:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        sequence_.clear();
        overflow_ = false;
      } else if (b == 0x1B) {
        // Two ESCs: the first was the Esc key, the second starts anew.
        out.push_back(InputEvent::Press(keys::kEsc));
      } else if (b < 0x80) {
        state_ = State::Ground;
        if (auto k = EscapedByteKey(b)) out.push_back(InputEvent::Press(*k));
      } else {
        state_ = State::Ground;
        alt_ = true;
        ground(b, out);
      }
      return;
    case State::Csi:
      if (b == '[' && sequence_.empty() && !overflow_) {
        state_ = State::LinuxFunction;  // the Linux console's F1-F5: ESC [ [ A..E
        return;
      }
      collect(b, out);
      return;
    case State::Ss3:
      collect(b, out);
      return;
    case State::LinuxFunction:
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') {
        out.push_back(InputEvent::Press(keys::F(b - 'A' + 1)));
      } else if (b < 0x20 || b > 0x7E) {
        step(b, out);
      }
      return;
    case State::Utf8:
      if ((b & 0xC0) == 0x80) {
        utf8Code_ = (utf8Code_ << 6) | (b & 0x3F);
        if (--utf8Need_ == 0) {
          state_ = State::Ground;
          finishUtf8(out);
        }
        return;
      }
      // A broken character is dropped; the byte starts something new.
      state_ = State::Ground;
      alt_ = false;
      step(b, out);
      return;
  }
}

void KeyDecoder::ground(uint8_t b, std::vector<InputEvent>& out) {
  if (b == 0x1B) {
    state_ = State::Escape;
    return;
  }
  if (b < 0x80) {
    if (auto k = ByteKey(b)) out.push_back(InputEvent::Press(*k));
    return;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    utf8Need_ = 1;
    utf8Code_ = b & 0x1F;
    utf8Min_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8Need_ = 2;
    utf8Code_ = b & 0x0F;
    utf8Min_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8Need_ = 3;
    utf8Code_ = b & 0x07;
    utf8Min_ = 0x10000;
  } else {
    alt_ = false;  // not a UTF-8 lead byte
    return;
  }
  state_ = State::Utf8;
}

void KeyDecoder::finishUtf8(std::vector<InputEvent>& out) {
  const bool alt = alt_;
  alt_ = false;
  const char32_t c = utf8Code_;
  if (alt || c < utf8Min_ || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  if (auto code = UnicodeToCp437(c)) out.push_back(InputEvent::Press(Key{*code, 0}));
}

void KeyDecoder::collect(uint8_t b, std::vector<InputEvent>& out) {
  if (b >= 0x20 && b <= 0x3F) {
    if (sequence_.size() < kMaxSequence) {
      sequence_ += static_cast<char>(b);
    } else {
      overflow_ = true;
    }
    return;
  }
  const bool ss3 = state_ == State::Ss3;
  state_ = State::Ground;
  if (b >= 0x40 && b <= 0x7E) {
    if (overflow_) return;  // too long to be a key: swallowed whole
    if (ss3) {
      this->ss3(static_cast<char>(b), out);
    } else {
      csi(static_cast<char>(b), out);
    }
    return;
  }
  step(b, out);  // cut short by a control byte: dropped, the byte counts
}

void KeyDecoder::csi(char final, std::vector<InputEvent>& out) {
  if (IsDeviceAttributesAnswer(sequence_, final)) {
    out.push_back({InputEvent::Type::DeviceAttributes, {}, 0});
    return;
  }
  const std::optional<CsiParams> parsed = SplitCsiParams(sequence_);
  if (!parsed) return;
  const CsiParams& p = *parsed;
  if (p.marker == '?') {
    if (final == 'u') {
      out.push_back({InputEvent::Type::KittyFlags, {}, static_cast<uint8_t>(p.get(0, 0, 0))});
    }
    return;
  }
  if (p.marker != 0) return;
  if (final == 'u') {
    KeyEvent e;
    if (ParseKeySequence(sequence_, final, e)) keyEvent(e, out);
    return;
  }
  const int mods = ModsOf(p);
  const int event = p.get(1, 1, 1);
  if (final == '~' && p.get(0, 0, 0) == kModifyOtherKeys && p.fields >= 3) {
    KeyEvent e;
    e.code = p.get(2, 0, -1);
    e.mods = mods;
    e.action = event == kRelease ? KeyAction::Release : KeyAction::Press;
    if (e.code >= 0) keyEvent(e, out);
    return;
  }

  Named k = Named::None;
  int m = mods;
  if (final == '~') {
    k = TildeKey(p.get(0, 0, -1));
  } else if (final == 'Z') {
    k = Named::Tab;
    m |= kModShift;
  } else {
    k = LetterKey(final);
  }
  if (k == Named::None || event == kRelease) return;
  dropStaleModifiers(mods, out);
  out.push_back(InputEvent::Press(Variant(k, m)));
}

void KeyDecoder::ss3(char final, std::vector<InputEvent>& out) {
  const std::optional<CsiParams> parsed = SplitCsiParams(sequence_);
  if (!parsed || parsed->marker != 0) return;
  // Old terminals put the modifier alone: ESC O 5 A.
  const int mods = parsed->fields == 1 ? ModsFrom(parsed->get(0, 0, 1)) : ModsOf(*parsed);
  if (Named k = LetterKey(final); k != Named::None) {
    out.push_back(InputEvent::Press(Variant(k, mods)));
    return;
  }
  // Application keypad: ESC O p..y digits, j * k + l , m - n . o / X = M Enter.
  KeyEvent e;
  e.code = -1;
  e.mods = mods;
  if (final >= 'p' && final <= 'y') e.code = kKeypadFirst + (final - 'p');
  for (const KeypadFinal& kp : kKeypadFinals) {
    if (kp.final == final) e.code = kp.code;
  }
  if (e.code >= 0) keyEvent(e, out);
}

// A key the protocol names: modifier keys move the shift flags, lock keys
// flip theirs, every other key goes to the BIOS as its PC key.
void KeyDecoder::keyEvent(const KeyEvent& e, std::vector<InputEvent>& out) {
  if (e.final == 'u' && e.code >= kkey::kLeftShift && e.code <= kkey::kIsoLevel5) {
    modifierKey(e.code, static_cast<int>(e.action), out);
    return;
  }
  if (e.action == KeyAction::Release) return;
  dropStaleModifiers(e.mods, out);
  for (const LockKey& lock : kLocks) {
    if (e.final == 'u' && e.code == lock.code) {
      if (e.action == KeyAction::Press) out.push_back(InputEvent::Toggle(lock.bit));
      return;
    }
  }
  for (const Key& k : PcKeysOf(e)) out.push_back(InputEvent::Press(k));
}

void KeyDecoder::modifierKey(int code, int event, std::vector<InputEvent>& out) {
  for (const ModifierKey& m : kModifierKeys) {
    if (m.code != code) continue;
    if (event == kRelease) {
      held_ = static_cast<uint8_t>(held_ & ~m.held);
    } else {
      held_ = static_cast<uint8_t>(held_ | m.held);
    }
    reportModifiers(out);
  }
}

// A key event names the modifiers held with it: a modifier key whose release
// went missing (focus moved away meanwhile) is let go here.
void KeyDecoder::dropStaleModifiers(int mods, std::vector<InputEvent>& out) {
  if (held_ == 0) return;
  if (!(mods & kModShift)) held_ &= static_cast<uint8_t>(~(kHeldLShift | kHeldRShift));
  if (!(mods & kModCtrl)) held_ &= static_cast<uint8_t>(~(kHeldLCtrl | kHeldRCtrl));
  if (!(mods & kModAlt)) held_ &= static_cast<uint8_t>(~(kHeldLAlt | kHeldRAlt));
  reportModifiers(out);
}

void KeyDecoder::reportModifiers(std::vector<InputEvent>& out) {
  uint8_t flags = 0;
  if (held_ & kHeldLShift) flags |= kbd::kLeftShift;
  if (held_ & kHeldRShift) flags |= kbd::kRightShift;
  if (held_ & (kHeldLCtrl | kHeldRCtrl)) flags |= kbd::kCtrl;
  if (held_ & (kHeldLAlt | kHeldRAlt)) flags |= kbd::kAlt;
  if (flags == reported_) return;
  reported_ = flags;
  out.push_back(InputEvent::Shift(flags));
}

}  // namespace travlex
