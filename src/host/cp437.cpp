/*
 * Maps code page 437 bytes to Unicode and back. Unicode takes codes 0-31 from the low table, gives
 * 127 a fixed code point, passes the rest of ASCII through, and takes 128-255 from the high table.
 * kGlyphs holds the UTF-8 of every byte, built at compile time. The reverse lookup builds a sorted
 * vector of (code point, byte) pairs on first use and binary-searches it.
 */
#include "host/cp437.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace travlex {
namespace {

constexpr std::array<char32_t, 32> kLow{
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr std::array<char32_t, 128> kHigh{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

constexpr char32_t Unicode(int code) {
  // Callers pass 0-255, since Cp437ToUnicode takes a uint8_t, so each branch indexes inside its
  // table: 31 reads kLow[31] and 200 reads kHigh[72].
  if (code < 32) return kLow[code];
  if (code == 127) return 0x2302;
  if (code < 128) return static_cast<char32_t>(code);
  return kHigh[code - 128];
}

struct Utf8 {
  std::array<char, 4> bytes{};
  // Number of bytes used; the string_view takes its length from here, so no terminator is stored.
  uint8_t size = 0;
};

constexpr Utf8 Encode(char32_t cp) {
  Utf8 u;
  if (cp < 0x80) {
    u.bytes[0] = static_cast<char>(cp);
    u.size = 1;
  } else if (cp < 0x800) {
    u.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    u.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    u.size = 2;
  } else {  // every glyph of the page lies in the Basic Multilingual Plane
    // Example: U+263A gives 0xE2, then 0x80|((0x263A>>6)&0x3F) = 0x98, then 0x80|0x3A = 0xBA.
    u.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    u.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    u.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    u.size = 3;
  }
  return u;
}

constexpr std::array<Utf8, 256> MakeGlyphs() {
  std::array<Utf8, 256> g{};
  for (int c = 0; c < 256; ++c) g[c] = Encode(c == 0 || c == 255 ? U' ' : Unicode(c));
  return g;
}
constexpr std::array<Utf8, 256> kGlyphs = MakeGlyphs();

using Pair = std::pair<char32_t, uint8_t>;

// Code points sorted for lookup, plus look-alikes a keyboard may produce for
// the page's Greek and mathematical letters.
std::vector<Pair> MakeReverse() {
  std::vector<Pair> r;
  // Starting at 1 leaves out byte 0 and its code point U+0000. Codes 1-31 and 127 enter under
  // their glyphs, so control code points find no entry.
  for (int c = 1; c < 256; ++c) r.emplace_back(Unicode(c), static_cast<uint8_t>(c));
  r.emplace_back(0x03B2, 0xE1);  // beta for the sharp s the page draws like one
  r.emplace_back(0x03BC, 0xE6);  // Greek mu
  r.emplace_back(0x2126, 0xEA);  // ohm sign
  r.emplace_back(0x2208, 0xEE);  // element-of
  r.emplace_back(0x2205, 0xED);  // empty set
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) { return Unicode(code); }

std::string_view Cp437Glyph(uint8_t code) {
  const Utf8& g = kGlyphs[code];
  return {g.bytes.data(), g.size};
}

std::optional<uint8_t> UnicodeToCp437(char32_t cp) {
  static const auto reverse = MakeReverse();
  // Pairs sort by code point, then by byte, and 0 is the smallest byte. This lands on the first
  // pair with this code point, or past it when the code point is absent.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), Pair{cp, 0});
  if (it == reverse.end() || it->first != cp) return std::nullopt;
  return it->second;
}

}  // namespace travlex
