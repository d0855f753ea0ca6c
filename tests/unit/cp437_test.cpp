/*
 * Checks the mapping between the 256 codes of PC code page 437 and Unicode in both directions.
 * Cp437ToUnicode is checked against sample codes and for giving each code a code point of its own.
 * Cp437Glyph must give the UTF-8 form of that code point, with codes 0 and 255 shown as a space.
 * UnicodeToCp437 must invert the mapping and give no code for characters off the page or for
 * control characters. DecodeUtf8 decodes separately, so glyph bytes are checked without relying on
 * the code under test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/cp437.h"

namespace travlex {
namespace {

// Independent UTF-8 decoder for checking the glyph table.
char32_t DecodeUtf8(std::string_view s) {
  // Reads one character of one to three bytes: a lead byte from 0xE0 up starts a three-byte form
  // and one from 0x80 up a two-byte form; the lead keeps its low four or five bits and each
  // following byte adds six, so 0xC5 0x92 gives (0x05 << 6) | 0x12 = 0x152.
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return b0;
  const int n = b0 >= 0xE0 ? 3 : 2;
  char32_t cp = b0 & (n == 3 ? 0x0F : 0x1F);
  for (int i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

TEST(Cp437, SampleCodesMapToThePcGlyphs) {
  struct Case {
    int code;
    char32_t cp;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x07, 0x2022},
      {0x08, 0x25D8}, {0x0A, 0x25D9}, {0x0D, 0x266A}, {0x0F, 0x263C}, {0x10, 0x25BA},
      {0x11, 0x25C4}, {0x12, 0x2195}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x18, 0x2191},
      {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1C, 0x221F}, {0x1F, 0x25BC},
      {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7},
      {0x81, 0x00FC}, {0x8E, 0x00C4}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0x9F, 0x0192},
      {0xA9, 0x2310}, {0xAB, 0x00BD}, {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593},
      {0xB3, 0x2502}, {0xBA, 0x2551}, {0xBB, 0x2557}, {0xBF, 0x2510}, {0xC0, 0x2514},
      {0xC4, 0x2500}, {0xC5, 0x253C}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xCE, 0x256C},
      {0xD5, 0x2552}, {0xD9, 0x2518}, {0xDA, 0x250C}, {0xDB, 0x2588}, {0xDC, 0x2584},
      {0xDD, 0x258C}, {0xDE, 0x2590}, {0xDF, 0x2580}, {0xE0, 0x03B1}, {0xE1, 0x00DF},
      {0xE3, 0x03C0}, {0xE6, 0x00B5}, {0xEA, 0x03A9}, {0xEC, 0x221E}, {0xED, 0x03C6},
      {0xEE, 0x03B5}, {0xEF, 0x2229}, {0xF0, 0x2261}, {0xF1, 0x00B1}, {0xF2, 0x2265},
      {0xF3, 0x2264}, {0xF6, 0x00F7}, {0xF7, 0x2248}, {0xF8, 0x00B0}, {0xF9, 0x2219},
      {0xFA, 0x00B7}, {0xFB, 0x221A}, {0xFC, 0x207F}, {0xFD, 0x00B2}, {0xFE, 0x25A0},
      {0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(c.code)), c.cp) << "code " << c.code;
  }
}

TEST(Cp437, EveryCodeHasItsOwnCodePoint) {
  std::set<char32_t> seen;
  // A set of 256 distinct values means no two codes share a code point.
  for (int c = 0; c < 256; ++c) seen.insert(Cp437ToUnicode(static_cast<uint8_t>(c)));
  EXPECT_EQ(seen.size(), 256u);
}

TEST(Cp437, GlyphsAreUtf8OfTheCodePointAndBlanksAreSpaces) {
  EXPECT_EQ(Cp437Glyph(0), " ");
  EXPECT_EQ(Cp437Glyph(255), " ");
  EXPECT_EQ(Cp437Glyph('A'), "A");
  EXPECT_EQ(Cp437Glyph(16), "\xE2\x96\xBA");   // ►
  EXPECT_EQ(Cp437Glyph(196), "\xE2\x94\x80");  // ─
  EXPECT_EQ(Cp437Glyph(130), "\xC3\xA9");      // é
  // Codes 0 and 255 are left out because they are blanks; the expected size follows the UTF-8
  // ranges: one byte under 0x80, two under 0x800, otherwise three.
  for (int c = 1; c < 255; ++c) {
    const std::string_view g = Cp437Glyph(static_cast<uint8_t>(c));
    const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(c));
    const std::size_t expected = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
    ASSERT_EQ(g.size(), expected) << "code " << c;
    EXPECT_EQ(DecodeUtf8(g), cp) << "code " << c;
  }
}

TEST(Cp437, TypedCharactersFindTheirCode) {
  // Code 0 is left out of the round trip because U+0000 must give no code, as the list below
  // expects.
  for (int c = 1; c < 256; ++c) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c) << "code " << c;
  }
  struct Case {
    char32_t cp;
    std::optional<uint8_t> code;
  };
  const Case cases[] = {
      {0x03B2, 0xE1},  // beta typed for the sharp s
      {0x03BC, 0xE6},  // Greek mu
      {0x20AC, std::nullopt},  // euro: not on the page
      {0x0001, std::nullopt},  // control characters are keys, not glyphs
      {0x001B, std::nullopt},
      {0x007F, std::nullopt},
      {0x0000, std::nullopt},
      {0x1F600, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnicodeToCp437(c.cp), c.code) << std::hex << static_cast<uint32_t>(c.cp);
  }
}

}  // namespace
}  // namespace travlex
