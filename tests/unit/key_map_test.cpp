/*
 * Checks LookUpKey, which maps a screen (field editor, pick list or text editor), a pending prefix
 * and a key read to a KeyCommand. A table of cases covers WordStar control keys, extended keys,
 * keypad digits and the keys that follow Ctrl-K, Ctrl-O and Ctrl-Q. Every row of KeyBindings() is
 * replayed for each screen it names, to catch a row shadowed by an earlier one. PrefixOf is
 * checked for mapping prefix commands to their prefix state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/keys.h"
#include "screen/key_map.h"

namespace travlex {
namespace {

using C = KeyCommand;
using P = KeyPrefix;
using U = KeyUser;

// LookUpKey takes a KeyRead, so each test Key is repacked with the same ASCII and scan bytes.
KeyRead Read(Key k) { return KeyRead{k.ascii, k.scan}; }

// what is only the failure message.
struct Case {
  U user;
  P prefix;
  Key key;
  C expected;
  const char* what;
};

// The same key can mean different things per screen. For example, Ctrl-S is Left in a field but
// None in the list, and keypad 7 with ASCII '7' is Home only in the pick list.
const Case kCases[] = {
    // The WordStar cursor diamond and its neighbours, for each screen.
    {U::FieldEditor, P::None, keys::Ctrl('S'), C::Left, "Ctrl-S"},
    {U::TextEditor, P::None, keys::Ctrl('D'), C::Right, "Ctrl-D"},
    {U::PickList, P::None, keys::Ctrl('S'), C::None, "the list has no Left"},
    {U::PickList, P::None, keys::Ctrl('E'), C::Up, "Ctrl-E"},
    {U::TextEditor, P::None, keys::Ctrl('X'), C::Down, "Ctrl-X"},
    {U::FieldEditor, P::None, keys::Ctrl('R'), C::PageUp, "Ctrl-R"},
    {U::PickList, P::None, keys::Ctrl('C'), C::PageDown, "Ctrl-C"},
    {U::FieldEditor, P::None, keys::Ctrl('A'), C::WordLeft, "Ctrl-A"},
    {U::TextEditor, P::None, keys::Ctrl('A'), C::None, "no word moves in the text"},
    {U::FieldEditor, P::None, keys::Ctrl('G'), C::Delete, "Ctrl-G"},
    {U::TextEditor, P::None, keys::Ctrl('G'), C::None, "Ctrl-G only in fields"},
    {U::TextEditor, P::None, keys::Ctrl('W'), C::ScrollUp, "Ctrl-W"},
    {U::TextEditor, P::None, keys::Ctrl('Z'), C::ScrollDown, "Ctrl-Z"},
    {U::FieldEditor, P::None, keys::Ctrl('Z'), C::None, "no scrolling in a field"},
    {U::TextEditor, P::None, keys::Ctrl('V'), C::ToggleInsert, "Ctrl-V"},
    {U::FieldEditor, P::None, keys::Ctrl('Y'), C::None, "Ctrl-Y alone"},
    {U::TextEditor, P::None, Key{127, 14}, C::Backspace, "Ctrl-Backspace"},
    {U::PickList, P::None, keys::kEnter, C::Enter, "Enter"},
    {U::PickList, P::None, keys::kEsc, C::Esc, "Esc"},
    {U::PickList, P::None, keys::kTab, C::None, "Tab"},
    // Prefixes open only where they are used.
    {U::TextEditor, P::None, keys::Ctrl('K'), C::PrefixK, "Ctrl-K"},
    {U::TextEditor, P::None, keys::Ctrl('O'), C::PrefixO, "Ctrl-O"},
    {U::FieldEditor, P::None, keys::Ctrl('Q'), C::PrefixQ, "Ctrl-Q in a field"},
    {U::FieldEditor, P::None, keys::Ctrl('K'), C::None, "Ctrl-K in a field"},
    {U::PickList, P::None, keys::Ctrl('Q'), C::None, "Ctrl-Q in a list"},
    // Extended keys.
    {U::TextEditor, P::None, keys::kCtrlHome, C::TopOfWindow, "Ctrl-Home"},
    {U::FieldEditor, P::None, keys::kCtrlHome, C::None, "Ctrl-Home in a field"},
    {U::FieldEditor, P::None, keys::kCtrlEnd, C::ClearToEnd, "Ctrl-End"},
    {U::FieldEditor, P::None, keys::kIns, C::InsertKey, "Ins"},
    {U::TextEditor, P::None, keys::kDel, C::Delete, "Del"},
    {U::FieldEditor, P::None, keys::F(1), C::None, "F1"},
    // Keypad 7 and 1 with NumLock are Home and End in the list only.
    {U::PickList, P::None, Key{'7', 71}, C::Home, "keypad 7 in the list"},
    {U::PickList, P::None, Key{'1', 79}, C::End, "keypad 1 in the list"},
    {U::TextEditor, P::None, Key{'7', 71}, C::None, "keypad 7 types in the text"},
    {U::TextEditor, P::None, keys::kHome, C::Home, "Home"},
    // The text editor takes the key after a prefix by its scan code.
    {U::TextEditor, P::CtrlK, keys::Char('d'), C::EndEdit, "Ctrl-K d"},
    {U::TextEditor, P::CtrlK, keys::Char('D'), C::EndEdit, "Ctrl-K D"},
    {U::TextEditor, P::CtrlK, keys::Ctrl('D'), C::EndEdit, "Ctrl-K Ctrl-D"},
    {U::TextEditor, P::CtrlK, keys::Char('x'), C::None, "Ctrl-K x"},
    {U::TextEditor, P::CtrlK, Key{0, 32}, C::None, "Ctrl-K Alt-D is no letter"},
    {U::TextEditor, P::CtrlO, keys::Char('w'), C::ToggleWrap, "Ctrl-O w"},
    {U::TextEditor, P::CtrlO, keys::Ctrl('W'), C::ToggleWrap, "Ctrl-O Ctrl-W"},
    {U::TextEditor, P::CtrlK, keys::Char('w'), C::None, "Ctrl-K w"},
    {U::TextEditor, P::CtrlQ, keys::Char('S'), C::Home, "Ctrl-Q S"},
    {U::TextEditor, P::CtrlQ, keys::Ctrl('D'), C::End, "Ctrl-Q Ctrl-D"},
    {U::TextEditor, P::CtrlQ, keys::Char('e'), C::TopOfWindow, "Ctrl-Q e"},
    {U::TextEditor, P::CtrlQ, keys::Ctrl('Y'), C::None, "Ctrl-Q Ctrl-Y in the text"},
    // The field editor takes the key after Ctrl-Q as a control key only.
    {U::FieldEditor, P::CtrlQ, keys::Ctrl('S'), C::Home, "field Ctrl-Q Ctrl-S"},
    {U::FieldEditor, P::CtrlQ, keys::Ctrl('D'), C::End, "field Ctrl-Q Ctrl-D"},
    {U::FieldEditor, P::CtrlQ, keys::Ctrl('Y'), C::ClearToEnd, "field Ctrl-Q Ctrl-Y"},
    {U::FieldEditor, P::CtrlQ, keys::Char('s'), C::None, "field Ctrl-Q s types s"},
    {U::FieldEditor, P::CtrlK, keys::Char('d'), C::None, "no Ctrl-K in a field"},
};

TEST(KeyMap, EachKeyMeansItsCommandForEachScreen) {
  for (const Case& c : kCases) {
    EXPECT_EQ(LookUpKey(c.user, c.prefix, Read(c.key)), c.expected) << c.what;
  }
}

// A key that the row recognises.
Key KeyFor(const KeyBinding& b) {
  // Builds a key from the row's match kind. Ascii takes the scan code from ScanCodeOf, and
  // Extended has ASCII 0. AnyAscii and Letter pair a sample character ('5' or 'x') with the row's
  // code as the scan code.
  switch (b.match) {
    case KeyMatch::Ascii: return Key{b.code, keys::ScanCodeOf(b.code)};
    case KeyMatch::Extended: return Key{0, b.code};
    case KeyMatch::AnyAscii: return Key{'5', b.code};
    case KeyMatch::Letter: return Key{'x', b.code};
  }
  // Reached only if a KeyMatch value is missing from the switch; it returns an all-zero Key.
  return {};
}

TEST(KeyMap, NoRowIsHiddenByAnEarlierOne) {
  // Every row must be the one that answers for its own key, for every screen
  // it names: an earlier row for the same key would silently win.
  for (const KeyBinding& b : KeyBindings()) {
    for (U user : {U::FieldEditor, U::PickList, U::TextEditor}) {
      // users is a bitmask of KeyUser values, so rows are checked only for the screens they name.
      if ((b.users & static_cast<uint8_t>(user)) == 0) continue;
      EXPECT_EQ(LookUpKey(user, b.prefix, Read(KeyFor(b))), b.command)
          << "row for code " << int(b.code) << " and user " << int(user);
    }
  }
}

// Non-prefix commands such as Home leave no prefix pending.
TEST(KeyMap, PrefixCommandsOpenTheirPrefix) {
  EXPECT_EQ(PrefixOf(C::PrefixK), P::CtrlK);
  EXPECT_EQ(PrefixOf(C::PrefixO), P::CtrlO);
  EXPECT_EQ(PrefixOf(C::PrefixQ), P::CtrlQ);
  EXPECT_EQ(PrefixOf(C::Home), P::None);
}

}  // namespace
}  // namespace travlex
