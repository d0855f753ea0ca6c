// The kitty keyboard protocol's numbers: modifier bits, and the key
// numbers of its private-use range (and the legacy numbers it keeps). Every
// reader and writer of the protocol names them from here.
#pragma once

namespace travlex {

// Modifier bits as the protocol sends them (the parameter is 1 + bits).
namespace kmod {
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
inline constexpr int kSuper = 8;
inline constexpr int kHyper = 16;
inline constexpr int kMeta = 32;
inline constexpr int kCapsLock = 64;
inline constexpr int kNumLock = 128;
inline constexpr int kLocks = kCapsLock | kNumLock;
}  // namespace kmod

// Key numbers; those of the private-use range run from kPrivateFirst.
namespace kkey {
inline constexpr int kEscape = 27, kEnter = 13, kTab = 9, kBackspace = 127;
inline constexpr int kCapsLock = 57358, kScrollLock = 57359, kNumLock = 57360;
inline constexpr int kPrintScreen = 57361, kPause = 57362;
inline constexpr int kKp0 = 57399, kKpDecimal = 57409, kKpDivide = 57410;
inline constexpr int kKpMultiply = 57411, kKpSubtract = 57412, kKpAdd = 57413;
inline constexpr int kKpEnter = 57414, kKpEqual = 57415, kKpSeparator = 57416;
inline constexpr int kKpLeft = 57417, kKpRight = 57418, kKpUp = 57419, kKpDown = 57420;
inline constexpr int kKpPageUp = 57421, kKpPageDown = 57422, kKpHome = 57423;
inline constexpr int kKpEnd = 57424, kKpInsert = 57425, kKpDelete = 57426, kKpBegin = 57427;
inline constexpr int kLeftShift = 57441, kLeftCtrl = 57442, kLeftAlt = 57443;
inline constexpr int kLeftSuper = 57444, kLeftHyper = 57445, kLeftMeta = 57446;
inline constexpr int kRightShift = 57447, kRightCtrl = 57448, kRightAlt = 57449;
inline constexpr int kRightSuper = 57450, kRightHyper = 57451, kRightMeta = 57452;
inline constexpr int kIsoLevel3 = 57453, kIsoLevel5 = 57454;
inline constexpr int kPrivateFirst = 57344, kPrivateLast = 63743;
// Legacy-form keys keep their CSI number; the final byte tells them apart.
inline constexpr int kInsert = 2, kDelete = 3, kPageUp = 5, kPageDown = 6;
inline constexpr int kF3 = 13, kF5 = 15, kF6 = 17, kF7 = 18, kF8 = 19, kF9 = 20;
inline constexpr int kF10 = 21, kF11 = 23, kF12 = 24;
// Older numbers of keys the protocol names by a letter.
inline constexpr int kHome = 1, kHomeOld = 7, kEnd = 4, kEndOld = 8, kF1 = 11, kF2 = 12, kF4 = 14;
}  // namespace kkey

}  // namespace travlex
