// Plain text: the printable ASCII characters, carriage return and line feed,
// which with colour changes make up the bulk of what programs write and
// change no terminal mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace travlex {

namespace byte_class {
inline constexpr uint8_t kPlain = 1;  // printable, CR or LF
inline constexpr uint8_t kGlyph = 2;  // printable
// Ends any escape or control sequence still open; the other printable
// characters from @ on may instead open one after an escape (CSI, OSC, DCS,
// SOS, PM, APC).
inline constexpr uint8_t kFinal = 4;
// Passes a libvterm input filter untouched outside a sequence.
inline constexpr uint8_t kAscii = 8;
}  // namespace byte_class

inline constexpr std::array<uint8_t, 256> kByteClasses = [] {
  using namespace byte_class;
  std::array<uint8_t, 256> classes{};
  for (int c = 0; c < 0x80; ++c) classes[c] = c == 0x1B ? 0 : kAscii;
  for (int c = 0x20; c < 0x7F; ++c) classes[c] |= kPlain | kGlyph;
  for (int c = 0x40; c < 0x7F; ++c) {
    if (std::string_view("[]PX^_").find(static_cast<char>(c)) == std::string_view::npos) classes[c] |= kFinal;
  }
  classes['\r'] |= kPlain;
  classes['\n'] |= kPlain;
  return classes;
}();

// The length of a whole colour change (SGR: ESC [ digits and separators m)
// at `at`, else 0. It changes no mode and moves no cursor.
inline std::size_t ColourChangeLength(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != '\x1b' || text[at + 1] != '[') return 0;
  for (std::size_t k = at + 2; k < text.size(); ++k) {
    const char c = text[k];
    if (c == 'm') return k + 1 - at;
    if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return 0;
  }
  return 0;
}

inline bool ByteIs(char c, uint8_t kind) { return (kByteClasses[static_cast<unsigned char>(c)] & kind) != 0; }
inline bool PlainText(char c) { return ByteIs(c, byte_class::kPlain); }

}  // namespace travlex
