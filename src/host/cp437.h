// Code page 437 as the PC's character generator draws it, in Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace travlex {

// The code point a PC shows for a byte in video memory: 1-31 and 127 are
// glyphs (1 is U+263A, 16 U+25BA ...), 0 is U+0000 and 255 is U+00A0.
char32_t Cp437ToUnicode(uint8_t code);

// UTF-8 to send to a terminal for a cell: the glyph, with 0 and 255 (blanks
// on a PC) as a plain space.
std::string_view Cp437Glyph(uint8_t code);

// The code a typed character has in code page 437; nothing when the page
// has no such character. Control characters are not typed glyphs, so
// U+0000-U+001F and U+007F have none.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

}  // namespace travlex
