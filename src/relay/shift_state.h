// The BIOS keyboard flag bytes 0040:0017 and 0040:0018 kept from the presses
// and releases a terminal reports (kitty keyboard protocol), as the PC's own
// keyboard handler keeps them. The relay applies every key event here before
// HotkeyWatch looks at the result.
#pragma once

#include <cstdint>

#include "host/kitty_keys.h"

namespace travlex {

// Bits of 0040:0018 (those of 0040:0017 are kbd:: in machine/machine.h).
namespace kbd18 {
inline constexpr uint8_t kLeftCtrl = 0x01;
inline constexpr uint8_t kLeftAlt = 0x02;
inline constexpr uint8_t kSysReq = 0x04;
inline constexpr uint8_t kPause = 0x08;
inline constexpr uint8_t kScrollHeld = 0x10;
inline constexpr uint8_t kNumHeld = 0x20;
inline constexpr uint8_t kCapsHeld = 0x40;
inline constexpr uint8_t kInsertHeld = 0x80;
}  // namespace kbd18

struct ShiftState {
  uint8_t flags = 0;     // 0040:0017
  uint8_t extended = 0;  // 0040:0018
  // Right Ctrl and Alt held, as an enhanced keyboard's BIOS keeps them
  // apart (0040:0096), so that letting one side go leaves the other held.
  bool rightCtrl = false;
  bool rightAlt = false;

  bool operator==(const ShiftState&) const = default;
};

// After the key event, as the BIOS would have it.
void ApplyKeyEvent(ShiftState& state, const KeyEvent& event);

// The 16-bit word the resident kernel compares hotkeys with: the four shift
// bits of 0040:0017, and above them 0040:0018 without Left Ctrl and Left Alt
// (so a held lock key, Insert, SysReq or Pause makes it differ).
uint16_t ShiftStateWord(const ShiftState& state);

// A hotkey was seen: the program must not see the keys as held.
void ClearHeldShifts(ShiftState& state);

}  // namespace travlex
