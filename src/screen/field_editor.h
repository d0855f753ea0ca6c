// Single-line field editor: free text and masked text, with exit codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace travlex {

namespace exitcode {
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kTab = 9;
inline constexpr int kFilled = 0;
// An extended key leaves with minus its scan code (Up = -72, F1 = -59).
}  // namespace exitcode

// An empty fill string leaves the fill character unchanged.
void SetEditDefaults(Screen& s, std::string_view fill, bool extendedKeysLeave, bool beepOnInvalid,
                     bool beepWhenFull);
void SetFieldEntry(Screen& s, int startPosition, bool leaveWhenFull);
void SetFieldKeys(Screen& s, bool upperCase, bool tabLeaves);

// The field starts at the hardware cursor. text's length is the width and never
// changes; length (in/out) counts the characters that matter. Returns the exit code.
int EditField(Screen& s, std::string& text, int& length, int allowed, bool mustFill, uint8_t attr);
// mask: a space or '#' is a position the user fills; output receives the
// user's characters without the fixed ones, up to its length.
int EditMaskedField(Screen& s, std::string& text, int& length, std::string_view mask,
                    std::string& output, int allowed, bool mustFill, uint8_t fixedAttr,
                    uint8_t attr);

}  // namespace travlex
