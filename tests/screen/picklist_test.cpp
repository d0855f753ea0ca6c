/*
 * Tests PickList by queuing keys on t.host and then calling it through Pick. Enter and Esc make
 * the call return the chosen item or an empty string. With any other script, ScriptExhausted ends
 * the call, and the screen still shows the state the last key left. FirstShown, HighlightedItem
 * and ThumbRow read that state back: the item number on the top list row, the one row drawn in the
 * highlight attribute, and the one scroll-bar cell drawn in it. For twenty items the thumb is
 * expected on row kTop + 1 + 11 * current / 20.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen/window.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::TestPc;

// Three distinct attributes, so a cell's attribute tells which role drew it.
constexpr uint8_t kFrame = 0x1F;
constexpr uint8_t kNormal = 0x17;
constexpr uint8_t kHilite = 0x70;
// 14 visible rows: 5-18. Items are 7 wide, so the inside is columns 30-39
// (an item is drawn with a blank on each side) and the scroll bar stands on
// the right border, column 40.
constexpr int kTop = 5, kLeft = 30, kBottom = 18;
constexpr int kBar = 40;

// "Item 01" to "Item nn": seven characters each, with the two digits at offsets 5 and 6.
std::vector<std::string> Items(int n) {
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Item %02d", i);
    items.emplace_back(buf);
  }
  return items;
}

std::string Pick(TestPc& t, const std::vector<std::string>& items, int bottom = kBottom) {
  // "Pick" appears as the box title in the top border.
  return PickList(t.scr, items, kTop, kLeft, bottom, kFrame, kNormal, kHilite, -1, "Pick", -3);
}

// Runs the list until the script ends; the screen then shows the state after the last key.
void RunKeys(TestPc& t, const std::vector<Key>& keys, int count = 20, int bottom = kBottom) {
  for (Key k : keys) t.host.press(k);
  // Without Enter or Esc the list keeps asking for keys, so running out of them is the expected
  // end.
  EXPECT_THROW(Pick(t, Items(count), bottom), ScriptExhausted);
}

// Row 5 reads " Item 07 " from column 30, so the number's two digits sit at kLeft + 6.
int FirstShown(const TestPc& t) { return std::stoi(t.text(kTop, kLeft + 6, 2)); }

// The highlight is found by the attribute of each row's first column; 0 means no row has it.
int HighlightedItem(const TestPc& t) {
  int found = 0;
  for (int r = kTop; r <= kBottom; ++r) {
    if (t.attr(r, kLeft) == kHilite) {
      EXPECT_EQ(found, 0) << "two rows highlighted";
      found = std::stoi(t.text(r, kLeft + 6, 2));
    }
  }
  return found;
}

// Rows 6 to 17 are the 12 track cells between the bar's top and bottom cells; each must hold
// character 176, and all but one must carry the frame attribute.
int ThumbRow(const TestPc& t) {
  int found = 0;
  for (int r = kTop + 1; r <= kBottom - 1; ++r) {
    EXPECT_EQ(CharAt(t.scr, r, kBar), 176);
    if (t.attr(r, kBar) == kHilite) {
      EXPECT_EQ(found, 0) << "two thumbs";
      found = r;
    } else {
      EXPECT_EQ(t.attr(r, kBar), kFrame);
    }
  }
  return found;
}

TEST(PickList, DrawsBoxScrollBarAndFirstItems) {
  TestPc t;
  RunKeys(t, {});
  EXPECT_EQ(t.text(4, 29, 12), "\xDA[Pick]\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(t.text(19, 29, 12), "\xC0" + std::string(10, '\xC4') + "\xD9");
  EXPECT_EQ(t.text(kTop, kLeft + 9, 1), " ");
  EXPECT_EQ(t.text(kTop, kLeft, 9), " Item 01 ");
  EXPECT_EQ(t.text(kBottom, kLeft, 9), " Item 14 ");
  EXPECT_EQ(t.attr(kTop, kLeft), kHilite);
  EXPECT_EQ(t.attr(kTop, kLeft + 8), kHilite);
  EXPECT_EQ(t.attr(kTop + 1, kLeft), kNormal);
  EXPECT_EQ(CharAt(t.scr, kTop, kBar), 24);
  EXPECT_EQ(CharAt(t.scr, kBottom, kBar), 25);
  EXPECT_EQ(t.attr(kTop, kBar), kFrame);
  EXPECT_EQ(t.attr(kBottom, kBar), kFrame);
  EXPECT_EQ(ThumbRow(t), kTop + 1);
  EXPECT_EQ(t.attr(20, 42), 8);  // the shadow
}

TEST(PickList, DownFromTheLastVisibleRowScrollsByOne) {
  TestPc t;
  RunKeys(t, std::vector<Key>(14, keys::kDown));
  EXPECT_EQ(FirstShown(t), 2);
  EXPECT_EQ(HighlightedItem(t), 15);
  EXPECT_EQ(t.text(kBottom, kLeft, 9), " Item 15 ");
  EXPECT_EQ(t.attr(kBottom, kLeft), kHilite);
  // 11 * 15 / 20 is 165 / 20, which truncates to 8, giving row 14.
  EXPECT_EQ(ThumbRow(t), kTop + 1 + 11 * 15 / 20);
}

TEST(PickList, EndShowsTheLastItemsWithTheLastHighlighted) {
  TestPc t;
  RunKeys(t, {keys::kEnd});
  EXPECT_EQ(FirstShown(t), 7);
  EXPECT_EQ(t.text(kBottom, kLeft, 9), " Item 20 ");
  EXPECT_EQ(t.attr(kBottom, kLeft), kHilite);
  EXPECT_EQ(HighlightedItem(t), 20);
  // Current 20 gives 11 * 20 / 20 = 11, the last track row, 17.
  EXPECT_EQ(ThumbRow(t), kTop + 1 + 11);
}

struct MoveCase {
  const char* name;
  std::vector<Key> keys;
  int first, current;
};

TEST(PickList, MovingKeys) {
  // Only the scan codes 79 and 71 set these apart from typed digits; the cases show they act as
  // End and Home.
  const Key kKeypad1{'1', 79}, kKeypad7{'7', 71};
  // In "Up from the first visible scrolls", End and PgUp leave item 14 current and two Downs
  // scroll; Home and then PgDn put item 7 on the top row, so Up scrolls the list to start at 6.
  const std::vector<MoveCase> cases = {
      {"Up at the top", {keys::kUp}, 1, 1},
      {"Down twice", {keys::kDown, keys::kDown}, 1, 3},
      {"Ctrl-X, Ctrl-X, Ctrl-E", {keys::Ctrl('X'), keys::Ctrl('X'), keys::Ctrl('E')}, 1, 2},
      {"Down past the end", std::vector<Key>(25, keys::kDown), 7, 20},
      {"Up from the first visible scrolls", {keys::kEnd, keys::kPgUp, keys::kDown, keys::kDown,
                                             keys::kPgDn, keys::kHome, keys::kPgDn, keys::kUp},
       6, 6},
      {"PgDn", {keys::kPgDn}, 7, 7},
      {"Ctrl-C", {keys::Ctrl('C')}, 7, 7},
      {"PgDn keeps a current item that is still shown", {keys::kEnd, keys::kPgDn}, 7, 20},
      {"PgUp from the end", {keys::kEnd, keys::kPgUp}, 1, 14},
      {"Ctrl-R from the end", {keys::kEnd, keys::Ctrl('R')}, 1, 14},
      {"PgUp at the top", {keys::kDown, keys::kPgUp}, 1, 2},
      {"Home", {keys::kEnd, keys::kHome}, 1, 1},
      {"keypad 1 and 7 by scan code", {kKeypad1}, 7, 20},
      {"keypad 7", {keys::kEnd, kKeypad7}, 1, 1},
      {"other keys ignored", {keys::Char('j'), keys::F(1), keys::kRight, keys::kDown}, 1, 2},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestPc t;
    RunKeys(t, c.keys);
    EXPECT_EQ(FirstShown(t), c.first);
    EXPECT_EQ(HighlightedItem(t), c.current);
    // For current 6 this is 11 * 6 / 20 = 3, row 9.
    EXPECT_EQ(ThumbRow(t), kTop + 1 + 11 * c.current / 20);
  }
}

TEST(PickList, EnterReturnsTheItemAndEscReturnsEmpty) {
  TestPc t;
  t.host.press(keys::kDown);
  t.host.press(keys::kDown);
  t.host.press(keys::kEnter);
  // Enter returns the highlighted item's text.
  EXPECT_EQ(Pick(t, Items(20)), "Item 03");
  // The box stays on the screen.
  EXPECT_EQ(t.text(kTop + 2, kLeft, 9), " Item 03 ");

  TestPc u;
  u.host.press(keys::kEnd);
  u.host.press(keys::kEsc);
  // Esc returns "" even after End moved the highlight.
  EXPECT_EQ(Pick(u, Items(20)), "");
}

TEST(PickList, ShortListLeavesRowsBlankAndIgnoresPaging) {
  TestPc t;
  // Bottom row 9 gives five rows for three items, so PgDn and PgUp move nothing and only the Down
  // counts.
  RunKeys(t, {keys::kPgDn, keys::kDown, keys::kPgUp}, 3, 9);
  EXPECT_EQ(t.text(kTop, kLeft, 9), " Item 01 ");
  EXPECT_EQ(t.text(kTop + 2, kLeft, 9), " Item 03 ");
  for (int r = kTop + 3; r <= 9; ++r) EXPECT_EQ(t.text(r, kLeft, 9), std::string(9, ' '));
  EXPECT_EQ(t.attr(kTop + 1, kLeft), kHilite);
  // The bar's bottom cell follows the given bottom row.
  EXPECT_EQ(CharAt(t.scr, 9, kBar), 25);
}

TEST(PickList, ShorterItemsArePaddedToTheFirstItemsWidth) {
  TestPc t;
  const std::vector<std::string> items = {"Monochrome", "Red", "Green", "Blue", "Cyan"};
  t.host.press(keys::kDown);
  t.host.press(keys::kDown);
  t.host.press(keys::kEnter);
  // Three rows, each item drawn 10 wide as "Monochrome" is; Enter after two Downs returns "Green"
  // without its padding.
  EXPECT_EQ(PickList(t.scr, items, kTop, kLeft, kTop + 2, kFrame, kNormal, kHilite, -1, "", 0),
            "Green");
  t.host.press(keys::kEnd);
  // Same TestPc, so End is the only key left, and the second call ends with Green, Blue and Cyan
  // shown.
  EXPECT_THROW(PickList(t.scr, items, kTop, kLeft, kTop + 2, kFrame, kNormal, kHilite, -1, "", 0),
               ScriptExhausted);
  // One blank, ten item cells, one blank.
  EXPECT_EQ(t.text(kTop, kLeft, 12), " Green      ");
  EXPECT_EQ(t.text(kTop + 2, kLeft, 12), " Cyan       ");
}

}  // namespace
}  // namespace travlex
