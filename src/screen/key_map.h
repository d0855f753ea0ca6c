// The WordStar-style key map shared by the field editor, the pick list and
// the text editor: which key means which command, for whom, after which
// prefix. Pure data and a lookup; what a command does is up to its user.
#pragma once

#include <cstdint>
#include <span>

#include "screen/screen.h"

namespace travlex {

enum class KeyCommand : uint8_t {
  None,  // the key has no meaning for this user (printable keys included)
  Left, Right, Up, Down, PageUp, PageDown, Home, End,
  WordLeft, WordRight, TopOfWindow, ScrollUp, ScrollDown,
  Delete, Backspace, ClearToEnd, InsertKey, ToggleInsert, ToggleWrap,
  Enter, Esc, Tab, EndEdit,
  PrefixK, PrefixO, PrefixQ,
};

enum class KeyPrefix : uint8_t { None, CtrlK, CtrlO, CtrlQ };

// The screens that read keys through the map, one bit each.
enum class KeyUser : uint8_t { FieldEditor = 1, PickList = 2, TextEditor = 4 };

// How a row recognises a key.
enum class KeyMatch : uint8_t {
  Ascii,     // this ASCII code, whatever the scan code
  Extended,  // ASCII 0 with this scan code
  AnyAscii,  // this scan code whatever the ASCII code (keypad 7 is Home too)
  Letter,    // a character key with this scan code: the letter in either case or with Ctrl
};

struct KeyBinding {
  KeyPrefix prefix;
  KeyMatch match;
  uint8_t code;  // ASCII code (Ascii) or scan code (the others)
  KeyCommand command;
  uint8_t users;  // KeyUser bits
};

// Every row of the map.
std::span<const KeyBinding> KeyBindings();

// The command `key` gives `user` after `prefix` (KeyPrefix::None: a first
// key); KeyCommand::None when the map has no row for it.
KeyCommand LookUpKey(KeyUser user, KeyPrefix prefix, const KeyRead& key);

// The prefix a prefix command opens.
KeyPrefix PrefixOf(KeyCommand command);

}  // namespace travlex
