// The nine hotkeys a developer can choose for the resident mode, and their
// names as the setup screen and the resident installation show them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace travlex {

struct HotkeyChoice {
  std::string_view code;         // shift mask (3 digits) + scan code (3 digits)
  std::string_view menuText;     // 36 characters, as the setup screen lists it
  std::string_view description;  // as the resident installation names it
};

// In the order of the setup screen: F1 chooses the first.
inline constexpr std::array<HotkeyChoice, 9> kHotkeyChoices{{
    {"003057", "F1  - Both SHIFT keys and SPACE BAR ", "Both SHIFT keys and SPACE BAR"},
    {"011000", "F2  - Both SHIFT keys and ALT key   ", "Both SHIFT keys and ALT key"},
    {"007000", "F3  - Both SHIFT keys and CTRL key  ", "Both SHIFT keys and CTRL key"},
    {"002057", "F4  - Left SHIFT key and SPACE BAR  ", "Left SHIFT key and SPACE BAR"},
    {"001057", "F5  - Right SHIFT key and SPACE BAR ", "Right SHIFT key and SPACE BAR"},
    {"010000", "F6  - Left SHIFT key and ALT key    ", "Left SHIFT key and ALT key"},
    {"009000", "F7  - Right SHIFT key and ALT key   ", "Right SHIFT key and ALT key"},
    {"006000", "F8  - Left SHIFT key and CTRL key   ", "Left SHIFT key and CTRL key"},
    {"005000", "F9  - Right SHIFT key and CTRL key  ", "Right SHIFT key and CTRL key"},
}};

// The description of a code compared as text; empty for a code not listed.
std::string HotkeyDescription(std::string_view code);

}  // namespace travlex
