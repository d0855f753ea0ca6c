// The colour selector: the grid of every pair, the markers, the sample and
// the keys that move over it.
#include <gtest/gtest.h>

#include <vector>

#include "config/color_selector.h"
#include "machine/keys.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::TestPc;

struct Result {
  int foreground;
  int background;
};

// The queued keys are followed by Enter, which ends the selector; ColorSelector changes the two
// ints in place, and they are returned as chosen.
Result Select(TestPc& t, int foreground, int background, const std::vector<Key>& keys) {
  for (const Key& k : keys) t.host.press(k);
  t.host.press(keys::kEnter);
  ColorSelector(t.scr, foreground, background, "Test Colors");
  return {foreground, background};
}

TEST(ColorSelector, KeysMoveThePairWithinTheGrid) {
  struct Case {
    int foreground, background;
    std::vector<Key> keys;
    Result expected;
  };
  using namespace keys;
  const Key numpad6{'6', 77}, numpad2{'2', 80};  // with Num Lock on: digits, not moves
  // Arrows move one step and stop at 0 and 15; Home and End set the foreground to 0 and 15; PgUp
  // and PgDn set the background to 0 and 15. Esc restores the starting pair and keeps selecting.
  // Other keys are ignored. A start value out of 0-15 counts as 0, so 16 followed by Right gives
  // 1.
  const std::vector<Case> cases = {
      {3, 5, {}, {3, 5}},
      {3, 5, {kLeft}, {2, 5}},
      {3, 5, {kLeft, kLeft, kLeft, kLeft}, {0, 5}},
      {3, 5, {kRight}, {4, 5}},
      {3, 5, std::vector<Key>(20, kRight), {15, 5}},
      {3, 5, {kUp}, {3, 4}},
      {3, 5, std::vector<Key>(9, kUp), {3, 0}},
      {3, 5, {kDown}, {3, 6}},
      {3, 5, std::vector<Key>(20, kDown), {3, 15}},
      {3, 5, {kHome}, {0, 5}},
      {3, 5, {kEnd}, {15, 5}},
      {3, 5, {kPgUp}, {3, 0}},
      {3, 5, {kPgDn}, {3, 15}},
      {3, 5, {kEnd, kPgDn, kHome, kPgUp}, {0, 0}},
      {3, 5, {kRight, kDown, kEsc}, {3, 5}},
      {3, 5, {kEnd, kPgDn, kEsc, kLeft}, {2, 5}},
      {3, 5, {Char('a'), F(1), Char('4'), numpad6, numpad2, kTab, kSpace, kIns}, {3, 5}},
      {0, 0, {kLeft, kUp}, {0, 0}},
      {15, 15, {kRight, kDown}, {15, 15}},
      {-1, 16, {}, {0, 0}},
      {16, 3, {kRight}, {1, 3}},
      {7, -2, {kEsc}, {7, 0}},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    TestPc t;
    const Case& c = cases[n];
    const Result r = Select(t, c.foreground, c.background, c.keys);
    EXPECT_EQ(r.foreground, c.expected.foreground) << "case " << n;
    EXPECT_EQ(r.background, c.expected.background) << "case " << n;
  }
}

TEST(ColorSelector, DrawsTheGridTheTitleTheLabelsAndThePair) {
  TestPc t;
  int foreground = 7, background = 8;
  // With no Enter queued, the script runs out while the selector waits, so the screen can be
  // inspected as drawn. Blink is off, so backgrounds 8-15 show as bright colours.
  EXPECT_THROW(ColorSelector(t.scr, foreground, background, "Window Colors"), ScriptExhausted);
  EXPECT_FALSE(t.pc.blinkEnabled());
  // Cell f/b sits at row 4+b, column 10+4f, with attribute b*16+f; for example 7/8 is at row 12,
  // column 38, with attribute 87h.
  for (int b = 0; b < 16; ++b) {
    for (int f = 0; f < 16; ++f) {
      EXPECT_EQ(t.text(4 + b, 10 + 4 * f, 3), "ABC") << f << "/" << b;
      EXPECT_EQ(t.attr(4 + b, 10 + 4 * f), b * 16 + f) << f << "/" << b;
      EXPECT_EQ(t.attr(4 + b, 12 + 4 * f), b * 16 + f) << f << "/" << b;
    }
  }
  EXPECT_EQ(t.text(1, 34, 13), "Window Colors");  // 40 - 6.5 rounded to the even 6
  EXPECT_EQ(t.text(1, 33, 1), " ");
  EXPECT_EQ(t.attr(1, 34), 0x0F);
  EXPECT_EQ(t.text(25, 2, 77), "Move color selector with cursor keys and <Enter> or <Esc> to restore original");
  EXPECT_EQ(t.attr(25, 2), 0x0F);
  EXPECT_EQ(t.text(21, 10, 12), "Foreground: ");
  EXPECT_EQ(t.text(22, 10, 12), "Background: ");
  EXPECT_EQ(t.text(23, 10, 12), "Colormix:   ");
  EXPECT_EQ(t.attr(23, 10), 0x0F);
  // The pair: names in their own colour on Black, then black on black to column 39.
  EXPECT_EQ(t.text(21, 22, 18), "7/White" + std::string(11, ' '));
  EXPECT_EQ(t.attr(21, 22), 0x07);
  EXPECT_EQ(t.attr(21, 29), 0x00);
  EXPECT_EQ(t.attr(21, 39), 0x00);
  EXPECT_EQ(t.text(22, 22, 18), "8/Grey" + std::string(12, ' '));
  EXPECT_EQ(t.attr(22, 22), 0x08);
  // The colour mix is a space plus four shade characters, all in the pair's attribute.
  EXPECT_EQ(t.text(23, 22, 5), " \xB0\xB1\xB2\xDB");
  EXPECT_EQ(t.attr(23, 22), 0x87);
  EXPECT_EQ(t.attr(23, 26), 0x87);
  // The sample window around row 22, columns 41-71.
  EXPECT_EQ(t.text(21, 40, 16), "\xDA[Sample Window]");
  EXPECT_EQ(t.text(21, 72, 1), "\xBF");
  EXPECT_EQ(t.text(22, 40, 33), "\xB3  Extended window text sample  \xB3");
  EXPECT_EQ(t.text(23, 40, 33), "\xC0" + std::string(31, '\xC4') + "\xD9");
  // The whole sample box, frame included, is drawn in the pair's attribute.
  for (int c = 40; c <= 72; ++c) {
    for (int r = 21; r <= 23; ++r) EXPECT_EQ(t.attr(r, c), 0x87) << r << "," << c;
  }
  // The markers either side of the pair's cell.
  EXPECT_EQ(t.text(12, 37, 5), "\x10" "ABC\x11");
  // The markers sit one column either side of the three-column cell, in 0Fh, while the cell keeps
  // its pair attribute.
  EXPECT_EQ(t.attr(12, 37), 0x0F);
  EXPECT_EQ(t.attr(12, 41), 0x0F);
  EXPECT_EQ(t.attr(12, 38), 0x87);
}

TEST(ColorSelector, BlackIsNamedOnWhite) {
  TestPc t;
  int foreground = 0, background = 0;
  EXPECT_THROW(ColorSelector(t.scr, foreground, background, "Black"), ScriptExhausted);
  EXPECT_EQ(t.text(21, 22, 7), "0/Black");
  // Black on black would be invisible, so the name is shown on white (70h); the pair 0/0 puts the
  // markers at columns 9 and 13.
  EXPECT_EQ(t.attr(21, 22), 0x70);
  EXPECT_EQ(t.text(22, 22, 7), "0/Black");
  EXPECT_EQ(t.attr(22, 22), 0x70);
  EXPECT_EQ(t.text(4, 9, 5), "\x10" "ABC\x11");
}

TEST(ColorSelector, MarkersFollowThePairAndLeaveBlanksBehind) {
  TestPc t;
  int foreground = 7, background = 8;
  t.host.press(keys::kRight);
  EXPECT_THROW(ColorSelector(t.scr, foreground, background, "Window Colors"), ScriptExhausted);
  // After Right, the pair is 8/8: the old left marker at column 37 is blanked, and the markers now
  // bracket columns 42-44.
  EXPECT_EQ(t.text(12, 37, 9), " ABC\x10" "ABC\x11");
  EXPECT_EQ(t.text(21, 22, 18), "8/Grey" + std::string(12, ' '));
  EXPECT_EQ(t.attr(21, 22), 0x08);
  EXPECT_EQ(t.attr(22, 45), 0x88);

  TestPc down;
  down.host.press(keys::kPgDn);
  foreground = 13;
  background = 2;
  EXPECT_THROW(ColorSelector(down.scr, foreground, background, "Window Colors"), ScriptExhausted);
  // PgDn moves the background to 15 (row 19); the old row 6 (background 2) is left with blanks
  // where its markers were.
  EXPECT_EQ(down.text(19, 61, 5), "\x10" "ABC\x11") << "the bottom row of the grid";
  EXPECT_EQ(down.text(6, 61, 5), " ABC ");
  EXPECT_EQ(down.text(22, 22, 18), "15/Bright White" + std::string(3, ' '));
  EXPECT_EQ(down.attr(22, 22), 0x0F);
  EXPECT_EQ(down.text(21, 22, 16), "13/Light Magenta");
}

TEST(ColorSelector, EscShowsTheStartingPairAndStaysOpen) {
  TestPc t;
  int foreground = 14, background = 1;
  for (Key k : {keys::kHome, keys::kPgDn, keys::kEsc}) t.host.press(k);
  EXPECT_THROW(ColorSelector(t.scr, foreground, background, "Main Colors"), ScriptExhausted);
  // Esc brings back 14/1 (row 5, column 65), and the 0/15 position reached by Home and PgDn (row
  // 19, column 9) is blanked.
  EXPECT_EQ(t.text(5, 65, 5), "\x10" "ABC\x11");
  EXPECT_EQ(t.text(19, 9, 5), " ABC ");
  EXPECT_EQ(t.text(21, 22, 9), "14/Yellow");
  EXPECT_EQ(t.text(22, 22, 6), "1/Blue");
  EXPECT_EQ(t.attr(23, 22), 0x1E);
}

}  // namespace
}  // namespace travlex
