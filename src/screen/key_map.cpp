/*
 * Holds the WordStar-style key table as one constant array and answers lookups by scanning it in
 * order. A screen calls LookUpKey with its KeyUser bit and the prefix in force. When the answer is
 * a prefix command, PrefixOf gives the KeyPrefix to pass with the next key. Each row names the
 * screens it serves as a bit mask, so one row can bind a key for several of them.
 */
#include "screen/key_map.h"

#include <array>

namespace travlex {
namespace {

using C = KeyCommand;
using M = KeyMatch;
using P = KeyPrefix;

constexpr uint8_t kField = static_cast<uint8_t>(KeyUser::FieldEditor);
constexpr uint8_t kList = static_cast<uint8_t>(KeyUser::PickList);
constexpr uint8_t kText = static_cast<uint8_t>(KeyUser::TextEditor);
constexpr uint8_t kEditors = kField | kText;
constexpr uint8_t kAll = kField | kList | kText;

// Scan codes of the letter keys that follow a prefix in the text editor.
constexpr uint8_t kScanD = 32, kScanE = 18, kScanS = 31, kScanW = 17;

// The editors take Home and End only as extended keys, so a keypad digit with an ASCII code finds
// no row there. The pick list matches these two by scan code alone.
constexpr auto kBindings = std::to_array<KeyBinding>({
    // Control keys.
    {P::None, M::Ascii, 1, C::WordLeft, kField},       // Ctrl-A
    {P::None, M::Ascii, 3, C::PageDown, kAll},         // Ctrl-C
    {P::None, M::Ascii, 4, C::Right, kEditors},        // Ctrl-D
    {P::None, M::Ascii, 5, C::Up, kAll},               // Ctrl-E
    {P::None, M::Ascii, 6, C::WordRight, kField},      // Ctrl-F
    {P::None, M::Ascii, 7, C::Delete, kField},         // Ctrl-G
    {P::None, M::Ascii, 8, C::Backspace, kEditors},
    {P::None, M::Ascii, 9, C::Tab, kEditors},
    {P::None, M::Ascii, 11, C::PrefixK, kText},        // Ctrl-K
    {P::None, M::Ascii, 13, C::Enter, kAll},
    {P::None, M::Ascii, 15, C::PrefixO, kText},        // Ctrl-O
    {P::None, M::Ascii, 17, C::PrefixQ, kEditors},     // Ctrl-Q
    {P::None, M::Ascii, 18, C::PageUp, kAll},          // Ctrl-R
    {P::None, M::Ascii, 19, C::Left, kEditors},        // Ctrl-S
    {P::None, M::Ascii, 22, C::ToggleInsert, kEditors},  // Ctrl-V
    {P::None, M::Ascii, 23, C::ScrollUp, kText},       // Ctrl-W
    {P::None, M::Ascii, 24, C::Down, kAll},            // Ctrl-X
    {P::None, M::Ascii, 26, C::ScrollDown, kText},     // Ctrl-Z
    {P::None, M::Ascii, 27, C::Esc, kAll},
    {P::None, M::Ascii, 127, C::Backspace, kEditors},  // Ctrl-Backspace
    // Extended keys.
    {P::None, M::Extended, 71, C::Home, kEditors},
    {P::None, M::AnyAscii, 71, C::Home, kList},
    {P::None, M::Extended, 72, C::Up, kAll},
    {P::None, M::Extended, 73, C::PageUp, kAll},
    {P::None, M::Extended, 75, C::Left, kEditors},
    {P::None, M::Extended, 77, C::Right, kEditors},
    {P::None, M::Extended, 79, C::End, kEditors},
    {P::None, M::AnyAscii, 79, C::End, kList},
    {P::None, M::Extended, 80, C::Down, kAll},
    {P::None, M::Extended, 81, C::PageDown, kAll},
    {P::None, M::Extended, 82, C::InsertKey, kEditors},
    {P::None, M::Extended, 83, C::Delete, kEditors},
    {P::None, M::Extended, 115, C::WordLeft, kField},     // Ctrl-Left
    {P::None, M::Extended, 116, C::WordRight, kField},    // Ctrl-Right
    {P::None, M::Extended, 117, C::ClearToEnd, kField},   // Ctrl-End
    {P::None, M::Extended, 119, C::TopOfWindow, kText},   // Ctrl-Home
    // The field editor takes the key after Ctrl-Q as a control key.
    {P::CtrlQ, M::Ascii, 19, C::Home, kField},         // Ctrl-Q Ctrl-S
    {P::CtrlQ, M::Ascii, 4, C::End, kField},           // Ctrl-Q Ctrl-D
    {P::CtrlQ, M::Ascii, 25, C::ClearToEnd, kField},   // Ctrl-Q Ctrl-Y
    // The text editor takes the key after a prefix by its scan code.
    {P::CtrlQ, M::Letter, kScanS, C::Home, kText},
    {P::CtrlQ, M::Letter, kScanD, C::End, kText},
    {P::CtrlQ, M::Letter, kScanE, C::TopOfWindow, kText},
    {P::CtrlK, M::Letter, kScanD, C::EndEdit, kText},
    {P::CtrlO, M::Letter, kScanW, C::ToggleWrap, kText},
});

// Letter rows accept 'S', 's' and Ctrl-S alike, since all share scan code 31 and have a nonzero
// ASCII code. The field editor's Ctrl-Q rows use Ascii and so take only the control codes.
// Extended rows rely on asRead having already turned an E0h ASCII code into 0.
bool matches(const KeyBinding& b, const KeyRead& k) {
  switch (b.match) {
    case M::Ascii: return k.ascii == b.code;
    case M::Extended: return k.ascii == 0 && k.scan == b.code;
    case M::AnyAscii: return k.scan == b.code;
    case M::Letter: return k.ascii != 0 && k.scan == b.code;
  }
  return false;
}

}  // namespace

std::span<const KeyBinding> KeyBindings() { return kBindings; }

KeyCommand LookUpKey(KeyUser user, KeyPrefix prefix, const KeyRead& key) {
  const auto bit = static_cast<uint8_t>(user);
  for (const KeyBinding& b : kBindings) {
    // Linear scan: the first row with the same prefix, the user's bit and a matching key gives the
    // command.
    if (b.prefix == prefix && (b.users & bit) != 0 && matches(b, key)) return b.command;
  }
  return KeyCommand::None;
}

KeyPrefix PrefixOf(KeyCommand command) {
  switch (command) {
    // Only the three prefix commands open a prefix; every other command maps to None, so any
    // lookup result can be passed through here to get the prefix for the next key.
    case C::PrefixK: return P::CtrlK;
    case C::PrefixO: return P::CtrlO;
    case C::PrefixQ: return P::CtrlQ;
    default: return P::None;
  }
}

}  // namespace travlex
