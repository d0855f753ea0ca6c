// The colour selector: every foreground/background pair in one grid, a
// marker moved over it with the cursor keys, and a sample of the pair.
#pragma once

#include <array>
#include <string_view>

#include "screen/screen.h"

namespace travlex {

inline constexpr std::array<std::string_view, 16> kColorNames{
    "Black", "Blue",       "Green",       "Cyan",       "Red",       "Magenta",       "Brown",  "White",
    "Grey",  "Light Blue", "Light Green", "Light Cyan", "Light Red", "Light Magenta", "Yellow", "Bright White"};

// Returns on Enter with the chosen pair in foreground and background; Esc
// brings back the pair it was opened with. Values outside 0-15 start at 0.
void ColorSelector(Screen& s, int& foreground, int& background, std::string_view title);

}  // namespace travlex
