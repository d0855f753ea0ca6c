#include "relay/shift_state.h"

#include "machine/machine.h"

namespace travlex {
namespace {

// Each lock key toggles its 0040:0017 bit on the press that starts a hold;
// the repeats of a held key do not (the BIOS looks at the held bit).
struct LockKey {
  int code;
  char final;
  uint8_t toggle;  // 0040:0017
  uint8_t held;    // 0040:0018
};
constexpr LockKey kLockKeys[] = {
    {kkey::kCapsLock, 'u', kbd::kCaps, kbd18::kCapsHeld},
    {kkey::kNumLock, 'u', kbd::kNum, kbd18::kNumHeld},
    {kkey::kScrollLock, 'u', kbd::kScroll, kbd18::kScrollHeld},
    {kkey::kInsert, '~', kbd::kInsert, kbd18::kInsertHeld},
    {kkey::kKpInsert, 'u', kbd::kInsert, kbd18::kInsertHeld},
};

void Set(uint8_t& byte, uint8_t bits, bool on) {
  byte = static_cast<uint8_t>(on ? (byte | bits) : (byte & ~bits));
}

bool Pressed(const KeyEvent& e) { return e.action != KeyAction::Release; }

bool ModifierEvent(ShiftState& s, const KeyEvent& e) {
  if (e.final != 'u') return false;
  const bool down = Pressed(e);
  switch (e.code) {
    case kkey::kLeftShift: Set(s.flags, kbd::kLeftShift, down); break;
    case kkey::kRightShift: Set(s.flags, kbd::kRightShift, down); break;
    case kkey::kLeftCtrl: Set(s.extended, kbd18::kLeftCtrl, down); break;
    case kkey::kRightCtrl: s.rightCtrl = down; break;
    case kkey::kLeftAlt: Set(s.extended, kbd18::kLeftAlt, down); break;
    case kkey::kRightAlt: s.rightAlt = down; break;
    default: return false;
  }
  Set(s.flags, kbd::kCtrl, (s.extended & kbd18::kLeftCtrl) || s.rightCtrl);
  Set(s.flags, kbd::kAlt, (s.extended & kbd18::kLeftAlt) || s.rightAlt);
  return true;
}

bool LockEvent(ShiftState& s, const KeyEvent& e) {
  for (const LockKey& k : kLockKeys) {
    if (k.code != e.code || k.final != e.final) continue;
    // Insert with Alt or Ctrl, or the keypad's with Num Lock (a digit then),
    // types a key but toggles nothing.
    if (k.toggle == kbd::kInsert && (s.flags & (kbd::kAlt | kbd::kCtrl))) return false;
    if (!Pressed(e)) {
      Set(s.extended, k.held, false);
    } else if (!(s.extended & k.held)) {
      s.flags ^= k.toggle;
      Set(s.extended, k.held, true);
    }
    return true;
  }
  return false;
}

// Any other key: a modifier the event says is not held had its release
// lost (the terminal lost focus meanwhile) and is let go.
void OrdinaryKey(ShiftState& s, const KeyEvent& e) {
  if (!Pressed(e)) return;
  if (!(e.mods & kmod::kShift)) Set(s.flags, kbd::kLeftShift | kbd::kRightShift, false);
  if (!(e.mods & kmod::kCtrl)) {
    Set(s.extended, kbd18::kLeftCtrl, false);
    s.rightCtrl = false;
    Set(s.flags, kbd::kCtrl, false);
  }
  if (!(e.mods & kmod::kAlt)) {
    Set(s.extended, kbd18::kLeftAlt, false);
    s.rightAlt = false;
    Set(s.flags, kbd::kAlt, false);
  }
  // SysReq is Alt + Print Screen; Pause holds until the next key.
  if (e.final == 'u' && e.code == kkey::kPause && !(e.mods & kmod::kCtrl)) {
    Set(s.extended, kbd18::kPause, true);
    return;
  }
  Set(s.extended, kbd18::kPause, false);
}

}  // namespace

void ApplyKeyEvent(ShiftState& state, const KeyEvent& event) {
  if (ModifierEvent(state, event)) return;
  if (event.final == 'u' && event.code == kkey::kPrintScreen && (state.flags & kbd::kAlt)) {
    Set(state.extended, kbd18::kSysReq, Pressed(event));
    return;
  }
  if (LockEvent(state, event)) return;
  OrdinaryKey(state, event);
}

uint16_t ShiftStateWord(const ShiftState& state) {
  return static_cast<uint16_t>((state.flags & 0x0F) | ((state.extended & 0xFC) << 8));
}

void ClearHeldShifts(ShiftState& state) {
  state.flags &= 0xF0;
  state.extended &= 0x07;
  state.rightCtrl = false;
  state.rightAlt = false;
}

}  // namespace travlex
