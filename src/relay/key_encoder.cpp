/*
 * Turns key events into the bytes the program under the relay expects. When the program has set
 * keyboard protocol flags, EncodeKitty sends the protocol's CSI forms, falling back to legacy
 * bytes for plain keys where the flags allow it. Otherwise EncodeLegacy builds legacy bytes,
 * shaped by the program's cursor-key and keypad application modes. KittyFlagStacks keeps the flags
 * the program pushed, popped and set, and its top entry is what EncodeKey is later given.
 */
#include "relay/key_encoder.h"

#include <optional>
#include <string_view>

#include "host/utf8.h"

namespace travlex {
namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kSs3 = "\x1bO";

// DEL and codes in the kkey private range are never treated as text.
bool IsTextKey(const KeyEvent& e) {
  return e.final == 'u' && e.code >= 0x20 && e.code != 0x7F &&
         (e.code < kkey::kPrivateFirst || e.code > kkey::kPrivateLast);
}

// Enter, Tab and Backspace keep their legacy bytes unless every key is
// to be an escape code.
bool IsEditingKey(const KeyEvent& e) {
  return e.final == 'u' &&
         (e.code == kkey::kEnter || e.code == kkey::kTab || e.code == kkey::kBackspace);
}

// The two rows pair by position: shifting the character at index i of the plain row gives index i
// of the shifted row, e.g. '1' at index 1 becomes '!'.
constexpr std::string_view kUsPlain = "`1234567890-=[]\\;',./";
constexpr std::string_view kUsShifted = "~!@#$%^&*()_+{}|:\"<>?";

char32_t UpperCase(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Latin-1 small letters lie 32 above their capitals; 0xF7 is the division sign, and 0xFF's
  // capital lies outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1 small letters
  return c;
}

// The character a text key types with the modifiers given.
char32_t TypedChar(const KeyEvent& e) {
  // The terminal's shifted code wins; without it the US layout table is tried, then plain
  // upper-casing. Caps Lock upper-cases again afterwards, so Shift plus Caps Lock on 'a' still
  // gives 'A'.
  auto c = static_cast<char32_t>(e.code);
  if (e.mods & kmod::kShift) {
    if (e.shifted > 0) {
      c = static_cast<char32_t>(e.shifted);
    } else if (c < 0x80 && kUsPlain.find(static_cast<char>(c)) != std::string_view::npos) {
      c = static_cast<char32_t>(kUsShifted[kUsPlain.find(static_cast<char>(c))]);
    } else {
      c = UpperCase(c);
    }
  }
  if (e.mods & kmod::kCapsLock) c = UpperCase(c);
  return c;
}

std::string TypedText(const KeyEvent& e) {
  std::string s;
  if (!e.text.empty()) {
    for (char32_t c : e.text) AppendUtf8(s, c);
  } else {
    AppendUtf8(s, TypedChar(e));
  }
  return s;
}

// The protocol's CSI form of a key; `lockBits` tells whether Caps and Num
// Lock go into the modifiers.
std::string CsiForm(const KeyEvent& e, int flags, bool lockBits) {
  // Modifiers travel as mods + 1, so a key event that needs the field but has no modifiers sends
  // ";1".
  const int mods = lockBits ? e.mods : (e.mods & ~kmod::kLocks);
  const bool types = (flags & kflag::kEventTypes) && e.action != KeyAction::Press;
  std::string text;
  // Associated text is added only for presses and repeats of text keys without Ctrl, Alt or Super,
  // and only when every key is an escape code; its code points are joined by ':'.
  if ((flags & kflag::kAssociatedText) && (flags & kflag::kAllKeysAsEscapes) &&
      e.action != KeyAction::Release && IsTextKey(e) &&
      !(e.mods & (kmod::kCtrl | kmod::kAlt | kmod::kSuper))) {
    for (char32_t c : e.text.empty() ? std::u32string(1, TypedChar(e)) : e.text) {
      text += text.empty() ? "" : ":";
      text += std::to_string(static_cast<uint32_t>(c));
    }
  }
  std::string s(kCsi);
  // Letter-final keys drop their number unless a modifier or event type needs the field: Up is
  // "CSI A" plain but "CSI 1;<m>A" with modifiers; 'u' and '~' keys always carry it.
  const bool letter = e.final != 'u' && e.final != '~';
  if (!letter || mods != 0 || types) s += std::to_string(e.code);
  if (e.final == 'u' && (flags & kflag::kAlternateKeys)) {
    const bool shifted = e.shifted > 0 && (e.mods & kmod::kShift);
    // The shifted code appears only while Shift is held; a base code without one leaves an empty
    // field, as "code::base".
    if (shifted || e.base > 0) s += ':' + (shifted ? std::to_string(e.shifted) : "");
    if (e.base > 0) s += ':' + std::to_string(e.base);
  }
  if (mods != 0 || types || !text.empty()) s += ';' + std::to_string(mods + 1);
  if (types) s += ':' + std::to_string(static_cast<int>(e.action));
  if (!text.empty()) s += ';' + text;
  s += e.final;
  return s;
}

// Ctrl + a character key, as terminals send it without the protocol.
std::optional<char> ControlByte(char32_t c) {
  // Letters map to 1 to 26 and '@' to '_' to 0 to 31; the digit keys follow the bytes terminals
  // send for them, Ctrl+2 being NUL and Ctrl+8 DEL.
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 1);
  if (c >= '@' && c <= '_') return static_cast<char>(c - '@');  // also [ \ ] ^ _
  switch (c) {
    case ' ': case '2': return '\0';
    case '3': return '\x1b';
    case '4': return '\x1c';
    case '5': return '\x1d';
    case '6': return '\x1e';
    case '7': case '/': return '\x1f';
    case '8': case '?': return '\x7f';
    default: return std::nullopt;
  }
}

std::string LegacyText(const KeyEvent& e) {
  std::string s;
  if (e.mods & kmod::kAlt) s += '\x1b';
  if (e.mods & kmod::kCtrl) {
    const std::optional<char> b = ControlByte(static_cast<char32_t>(e.code));
    // A Ctrl key with no control byte sends nothing, not even the Alt prefix.
    if (!b) return "";
    s += *b;
    return s;
  }
  s += TypedText(e);
  return s;
}

std::string LegacyEditingKey(const KeyEvent& e) {
  std::string s;
  if (e.mods & kmod::kAlt) s += '\x1b';
  switch (e.code) {
    case kkey::kEnter: s += '\r'; break;
    case kkey::kTab:
      // Shift+Tab is sent as CSI Z.
      if (e.mods & kmod::kShift) return std::string(kCsi) + "Z";
      s += '\t';
      break;
    // Backspace is DEL, or BS when Ctrl is held.
    default: s += (e.mods & kmod::kCtrl) ? '\x08' : '\x7f'; break;
  }
  return s;
}

// Letter and '~' keys: CSI 1;m X, or without modifiers CSI X / SS3 X.
std::string LegacyFunctionKey(const KeyEvent& e, bool application) {
  const int mods = e.mods & ~kmod::kLocks;
  if (e.final == '~') {
    std::string s = std::string(kCsi) + std::to_string(e.code);
    if (mods) s += ';' + std::to_string(mods + 1);
    return s + '~';
  }
  if (mods) return std::string(kCsi) + "1;" + std::to_string(mods + 1) + e.final;
  // P, Q and S always take the SS3 form when unmodified; other letters only in application cursor
  // mode.
  const bool ss3 = e.final == 'P' || e.final == 'Q' || e.final == 'S' || application;
  return std::string(ss3 ? kSs3 : kCsi) + e.final;
}

// The keypad: its keys named as the protocol numbers them.
struct KeypadKey {
  int code;
  char32_t character;  // 0: a cursor-block key
  char application;    // SS3 final in application keypad mode
  char final;          // the cursor-block key it stands for
  int number;
};
// Character keys send their character, or SS3 plus `application` in application keypad mode; keys
// with character 0 are re-encoded as the cursor key `final` with `number`, so Page Up gives "CSI
// 5~" and Left gives "CSI D" or "SS3 D".
constexpr KeypadKey kKeypad[] = {
    {kkey::kKp0 + 0, '0', 'p', 0, 0}, {kkey::kKp0 + 1, '1', 'q', 0, 0},
    {kkey::kKp0 + 2, '2', 'r', 0, 0}, {kkey::kKp0 + 3, '3', 's', 0, 0},
    {kkey::kKp0 + 4, '4', 't', 0, 0}, {kkey::kKp0 + 5, '5', 'u', 0, 0},
    {kkey::kKp0 + 6, '6', 'v', 0, 0}, {kkey::kKp0 + 7, '7', 'w', 0, 0},
    {kkey::kKp0 + 8, '8', 'x', 0, 0}, {kkey::kKp0 + 9, '9', 'y', 0, 0},
    {kkey::kKpDecimal, '.', 'n', 0, 0}, {kkey::kKpDivide, '/', 'o', 0, 0},
    {kkey::kKpMultiply, '*', 'j', 0, 0}, {kkey::kKpSubtract, '-', 'm', 0, 0},
    {kkey::kKpAdd, '+', 'k', 0, 0},     {kkey::kKpEnter, '\r', 'M', 0, 0},
    {kkey::kKpEqual, '=', 'X', 0, 0},   {kkey::kKpSeparator, ',', 'l', 0, 0},
    {kkey::kKpLeft, 0, 0, 'D', 1},      {kkey::kKpRight, 0, 0, 'C', 1},
    {kkey::kKpUp, 0, 0, 'A', 1},        {kkey::kKpDown, 0, 0, 'B', 1},
    {kkey::kKpPageUp, 0, 0, '~', 5},    {kkey::kKpPageDown, 0, 0, '~', 6},
    {kkey::kKpHome, 0, 0, 'H', 1},      {kkey::kKpEnd, 0, 0, 'F', 1},
    {kkey::kKpInsert, 0, 0, '~', 2},    {kkey::kKpDelete, 0, 0, '~', 3},
    {kkey::kKpBegin, 0, 0, 'E', 1},
};

const KeypadKey* KeypadOf(const KeyEvent& e) {
  if (e.final != 'u') return nullptr;
  for (const KeypadKey& k : kKeypad) {
    if (k.code == e.code) return &k;
  }
  return nullptr;
}

std::string LegacyKeypad(const KeyEvent& e, const KeypadKey& k, const ProgramKeyModes& m) {
  if (k.character == 0) {
    KeyEvent cursor = e;
    cursor.code = k.number;
    cursor.final = k.final;
    return LegacyFunctionKey(cursor, m.cursorKeysApplication);
  }
  if (m.keypadApplication && !(e.mods & ~kmod::kLocks)) return std::string(kSs3) + k.application;
  std::string s;
  AppendUtf8(s, k.character);
  return s;
}

}  // namespace

std::string EncodeLegacy(const KeyEvent& e, const ProgramKeyModes& modes) {
  // Releases, modifier keys and lock keys have no legacy bytes. Keypad and editing keys are tried
  // before the general text case, and Escape before it too.
  if (e.action == KeyAction::Release || IsModifierKey(e) || IsLockKey(e)) return "";
  if (e.final != 'u') return LegacyFunctionKey(e, modes.cursorKeysApplication);
  if (const KeypadKey* k = KeypadOf(e)) return LegacyKeypad(e, *k, modes);
  if (IsEditingKey(e)) return LegacyEditingKey(e);
  if (e.code == kkey::kEscape) return (e.mods & kmod::kAlt) ? "\x1b\x1b" : "\x1b";
  if (IsTextKey(e)) return LegacyText(e);
  return "";  // keys a legacy terminal has no bytes for
}

// Without event types a release sends nothing. With all keys as escapes every event takes the CSI
// form, lock bits included. Otherwise plain editing keys and Shift+Tab keep legacy bytes, text
// keys with at most Shift send their typed text on press, and unmodified function-key presses keep
// their legacy form; everything else takes the CSI form.
std::string EncodeKitty(const KeyEvent& e, int flags) {
  const bool all = flags & kflag::kAllKeysAsEscapes;
  const bool types = flags & kflag::kEventTypes;
  if (e.action == KeyAction::Release && !types) return "";
  if (all) return CsiForm(e, flags, true);
  if (IsModifierKey(e) || IsLockKey(e)) return "";
  const int mods = e.mods & ~kmod::kLocks;
  if (IsEditingKey(e)) {
    if (e.action == KeyAction::Release) return "";
    if (mods == 0 || (e.code == kkey::kTab && mods == kmod::kShift)) {
      return LegacyEditingKey(e);
    }
    return CsiForm(e, flags, false);
  }
  if (IsTextKey(e) && (mods & ~kmod::kShift) == 0) {
    if (e.action == KeyAction::Release) return CsiForm(e, flags, false);
    return TypedText(e);
  }
  if (e.final != 'u' && e.action == KeyAction::Press) {
    return LegacyFunctionKey(e, false);
  }
  return CsiForm(e, flags, false);
}

std::string EncodeKey(const KeyEvent& event, const ProgramKeyModes& modes) {
  if (modes.kittyFlags != 0) return EncodeKitty(event, modes.kittyFlags);
  return EncodeLegacy(event, modes);
}

int KittyFlagStacks::flags() const { return current().empty() ? 0 : current().back(); }

void KittyFlagStacks::push(int flags) {
  std::vector<int>& s = current();
  // The stack holds at most kDepth entries; when it is full, the oldest is dropped to make room.
  if (s.size() == kDepth) s.erase(s.begin());
  s.push_back(flags & kflag::kAll);
}

void KittyFlagStacks::pop(int count) {
  std::vector<int>& s = current();
  // A count below 1 pops one, and a count past the depth empties the stack: with three entries,
  // pop(5) leaves none, and flags() then returns 0.
  const std::size_t n = count < 1 ? 1 : static_cast<std::size_t>(count);
  s.resize(n >= s.size() ? 0 : s.size() - n);
}

void KittyFlagStacks::set(int flags, int mode) {
  std::vector<int>& s = current();
  // An empty stack gets a 0 entry to act on. Mode 2 adds bits, mode 3 clears them, and any other
  // mode replaces the top entry: a top of 5 with set(4, 3) becomes 1.
  if (s.empty()) s.push_back(0);
  flags &= kflag::kAll;
  switch (mode) {
    case 2: s.back() |= flags; break;
    case 3: s.back() &= ~flags; break;
    default: s.back() = flags; break;
  }
}

// With flags 1, the reply is ESC [ ? 1 u.
std::string KittyFlagStacks::queryReply() const {
  return std::string(kCsi) + "?" + std::to_string(flags()) + "u";
}

}  // namespace travlex
