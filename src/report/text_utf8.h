// Report text (code page 437, as TRAVLEX stores it) for today's tools, which
// read UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace travlex {

// The character a byte of report text stands for; a tab stays a tab.
char32_t Cp437Character(unsigned char byte);
std::string Cp437ToUtf8(std::string_view text);

// Characters (code points) in UTF-8 text.
std::size_t Utf8Length(std::string_view text);

}  // namespace travlex
