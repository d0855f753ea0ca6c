// Named keys as the BIOS reports them: ASCII code and IBM set-1 scan code.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace travlex::keys {

inline constexpr Key F(int n) {  // F1-F12
  return Key{0, static_cast<uint8_t>(n <= 10 ? 58 + n : 122 + n)};
}
inline constexpr Key kEnter{13, 28};
inline constexpr Key kEsc{27, 1};
inline constexpr Key kBackspace{8, 14};
inline constexpr Key kTab{9, 15};
inline constexpr Key kShiftTab{0, 15};
inline constexpr Key kSpace{32, 57};
inline constexpr Key kAltBackspace{0, 14};
inline constexpr Key kUp{0, 72};
inline constexpr Key kDown{0, 80};
inline constexpr Key kLeft{0, 75};
inline constexpr Key kRight{0, 77};
inline constexpr Key kHome{0, 71};
inline constexpr Key kEnd{0, 79};
inline constexpr Key kPgUp{0, 73};
inline constexpr Key kPgDn{0, 81};
inline constexpr Key kIns{0, 82};
inline constexpr Key kDel{0, 83};
inline constexpr Key kCtrlLeft{0, 115};
inline constexpr Key kCtrlRight{0, 116};
inline constexpr Key kCtrlEnd{0, 117};
inline constexpr Key kCtrlPgDn{0, 118};
inline constexpr Key kCtrlHome{0, 119};
inline constexpr Key kCtrlPgUp{0, 132};

// Scan code of the key that types an ASCII character on a US keyboard
// (control characters: the letter key held with Ctrl); 0 when none.
uint8_t ScanCodeOf(uint8_t ascii);
// The key event for a typed character.
inline Key Char(uint8_t ascii) { return Key{ascii, ScanCodeOf(ascii)}; }
// Ctrl + letter, e.g. Ctrl('V').
inline Key Ctrl(char letter) {
  const uint8_t code = static_cast<uint8_t>((letter & 0x1F));
  return Key{code, ScanCodeOf(code)};
}
// Alt + letter: extended key with the letter's scan code.
inline Key Alt(char letter) { return Key{0, ScanCodeOf(static_cast<uint8_t>(letter))}; }

}  // namespace travlex::keys
