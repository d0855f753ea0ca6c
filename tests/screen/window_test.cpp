/*
 * Tests WINDOW and WINDOW2 by drawing on an emulated 25-by-80 text screen and reading the cells
 * back. The checks cover the frame characters of each style, exactly which cells a box and its
 * shadow cover, titles and their colour, the page drawn on, the cursor, and which WindowArgs
 * fields a call clears. Most tests first fill the screen with a pattern, so any write outside the
 * expected area shows. SnapshotHost records the screen at each wait, so the explode tests can
 * count the growth steps. A last test covers STRIP.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/window.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::TestPc;

// Every cell different, so that a stray or missing write shows.
uint8_t PatternChar(int r, int c) { return static_cast<uint8_t>('a' + (r * 3 + c) % 26); }
// Attributes run from 0x10 to 0x6F. They never equal the shadow attributes 0, 8 and 0x70 checked
// later, so a shadowed cell cannot pass by chance.
uint8_t PatternAttr(int r, int c) { return static_cast<uint8_t>(0x10 + (r + c) % 0x60); }

void FillPattern(Screen& s) {
  // Rows and columns are 1-based, 1 to 25 and 1 to 80.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      WriteAt(s, std::string(1, static_cast<char>(PatternChar(r, c))), r, c, PatternAttr(r, c));
    }
  }
}

// Foreground 15 on background 1 is what every test expects as frame colour 0x1F, with the
// background in the high four bits.
WindowArgs Args(int frame, int fg = 15, int bg = 1) {
  return WindowArgs{.frame = frame, .foreground = fg, .background = bg};
}

// WINDOW, or WINDOW2 with '*' as its own frame character.
void Draw(bool second, Screen& s, int top, int left, int bottom, int right, WindowArgs& a) {
  // WINDOW2 gets '*' as its extra character, and style 6 draws its whole frame with it in the
  // cases below.
  if (second) {
    WINDOW2(s, top, left, bottom, right, a, '*');
  } else {
    WINDOW(s, top, left, bottom, right, a);
  }
}

TEST(Window, BoxWithLowerRightShadowCoversExactlyItsCells) {
  TestPc t;
  FillPattern(t.scr);
  WindowArgs a = Args(1);
  a.shadow = -3;
  // The arguments give the inside, and the frame adds one cell on each side: rows 9-12, columns
  // 27-53. Shadow -3 falls to the lower right, on columns 54-55 of rows 10-13 and on row 13 from
  // column 29 to 54.
  WINDOW(t.scr, 10, 28, 11, 52, a);

  const uint8_t frame = 0x1F;
  // Scans a margin of at least one cell around the box and its shadow, so a write outside them
  // fails.
  for (int r = 8; r <= 14; ++r) {
    for (int c = 25; c <= 57; ++c) {
      const bool inBox = r >= 9 && r <= 12 && c >= 27 && c <= 53;
      const bool rightShadow = r >= 10 && r <= 13 && (c == 54 || c == 55);
      const bool bottomShadow = r == 13 && c >= 29 && c <= 54;
      SCOPED_TRACE("row " + std::to_string(r) + " col " + std::to_string(c));
      if (inBox) {
        EXPECT_EQ(t.attr(r, c), frame);
      } else if (rightShadow || bottomShadow) {
        EXPECT_EQ(t.attr(r, c), 8);
        EXPECT_EQ(CharAt(t.scr, r, c), PatternChar(r, c));  // text stays readable
      } else {
        EXPECT_EQ(t.attr(r, c), PatternAttr(r, c));
        EXPECT_EQ(CharAt(t.scr, r, c), PatternChar(r, c));
      }
    }
  }
  EXPECT_EQ(t.text(9, 27, 27), "\xDA" + std::string(25, '\xC4') + "\xBF");
  EXPECT_EQ(t.text(10, 27, 27), "\xB3" + std::string(25, ' ') + "\xB3");
  EXPECT_EQ(t.text(11, 27, 27), "\xB3" + std::string(25, ' ') + "\xB3");
  EXPECT_EQ(t.text(12, 27, 27), "\xC0" + std::string(25, '\xC4') + "\xD9");
}

TEST(Window, FrameStylesUseTheirCharacters) {
  struct Case {
    int style;
    bool second;  // WINDOW2
    std::string top, middle, bottom;  // 2-column-wide inside
  };
  // Each box has a one-row, two-column inside at row 5, columns 10-11. The four cells read from
  // column 9 are therefore a corner, two edge cells and a corner.
  const std::vector<Case> cases = {
      {0, false, "    ", "    ", "    "},
      {1, false, "\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"},
      {2, false, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
      {3, false, "\xD6\xC4\xC4\xB7", "\xBA  \xBA", "\xD3\xC4\xC4\xBD"},
      {4, false, "\xD5\xCD\xCD\xB8", "\xB3  \xB3", "\xD4\xCD\xCD\xBE"},
      {2, true, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
      {5, true, "\xDC\xDC\xDC\xDC", "\xDD  \xDE", "\xDF\xDF\xDF\xDF"},
      {6, true, "****", "*  *", "****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    TestPc t;
    WindowArgs a = Args(c.style);
    Draw(c.second, t.scr, 5, 10, 5, 11, a);
    EXPECT_EQ(t.text(4, 9, 4), c.top);
    EXPECT_EQ(t.text(5, 9, 4), c.middle);
    EXPECT_EQ(t.text(6, 9, 4), c.bottom);
    EXPECT_EQ(t.attr(5, 10), 0x1F);  // the inside is cleared in the frame colour
    // A valid style is left unchanged in the caller's WindowArgs.
    EXPECT_EQ(a.frame, c.style);
  }
}

TEST(Window, InvalidStyleDrawsStyleZeroAndCorrectsTheCaller) {
  struct Case {
    int style;
    bool second;
  };
  // WINDOW rejects styles 5 and 6, which WINDOW2 accepts. -2 and 7 are rejected by both.
  for (const Case c : {Case{-1, false}, Case{5, false}, Case{6, false}, Case{7, true},
                       Case{-2, true}}) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    TestPc t;
    FillPattern(t.scr);
    WindowArgs a = Args(c.style);
    Draw(c.second, t.scr, 5, 10, 5, 11, a);
    EXPECT_EQ(a.frame, 0);
    EXPECT_EQ(t.text(4, 9, 4), "    ");
    EXPECT_EQ(t.text(6, 9, 4), "    ");
    // Row 6, column 12 is the lower right corner. It takes the frame colour over the pattern even
    // though style 0 draws blanks.
    EXPECT_EQ(t.attr(6, 12), 0x1F);
  }
}

// Inside columns 10-29: the top border is 22 characters, so 17 is the longest title.
TEST(Window, TitleIsShownOnlyWhenItFitsTheTopBorder) {
  struct Case {
    int style;
    std::string title;
    std::string expected;  // top border from column 9
  };
  const std::string line(22, '\xC4');
  // For style 1, a corner, "[", 17 title characters, "]", one edge cell and a corner make 22. An
  // 18-character title leaves no room for that edge cell, so the border is drawn with no title.
  // Style 6 needs two stars and a blank on each side, so 16 characters fit and 17 do not.
  const std::vector<Case> cases = {
      {1, std::string(17, 'T'), "\xDA[" + std::string(17, 'T') + "]\xC4\xBF"},
      {1, std::string(18, 'T'), "\xDA" + std::string(20, '\xC4') + "\xBF"},
      {1, "Help", "\xDA[Help]" + std::string(14, '\xC4') + "\xBF"},
      {6, std::string(16, 'T'), "** " + std::string(16, 'T') + " **"},
      {6, std::string(17, 'T'), std::string(22, '*')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + " title " + c.title);
    TestPc t;
    WindowArgs a = Args(c.style);
    a.title = c.title;
    Draw(c.style == 6, t.scr, 5, 10, 8, 29, a);
    EXPECT_EQ(t.text(4, 9, 22), c.expected);
  }
}

TEST(Window, TitleAttributeChoosesHowTheTitleIsColoured) {
  struct Case {
    int titleAttr;
    uint8_t expected;
  };
  // -1 leaves the title in the frame colour. 14 on the window's background 1 gives 0x1E, and 0
  // gives 0x10. 30 is expected as 0x9E, which is 0x80 above the value for 14, and 0x4E comes back
  // as given.
  const std::vector<Case> cases = {{-1, 0x1F}, {14, 0x1E}, {0, 0x10}, {30, 0x9E}, {0x4E, 0x4E}};
  for (const Case& c : cases) {
    SCOPED_TRACE("title attribute " + std::to_string(c.titleAttr));
    TestPc t;
    WindowArgs a = Args(1);
    a.title = "Info";
    a.titleAttr = c.titleAttr;
    WINDOW(t.scr, 5, 10, 8, 29, a);
    EXPECT_EQ(t.text(4, 9, 8), "\xDA[Info]\xC4");
    // Column 10 holds "[" and column 15 holds "]"; "Info" fills columns 11-14.
    EXPECT_EQ(t.attr(4, 10), 0x1F);  // the brackets stay in the frame colour
    EXPECT_EQ(t.attr(4, 15), 0x1F);
    for (int c2 = 11; c2 <= 14; ++c2) EXPECT_EQ(t.attr(4, c2), c.expected);
  }
}

TEST(Window, LowerLeftShadows) {
  struct Case {
    int shadow;
    bool characters;
    uint8_t attr;
  };
  // Inside rows 5-7, columns 20-29: shadow columns 17-18 of rows 5-8, row 9 columns 17-28.
  for (const Case c : {Case{0x70, true, 0x70}, Case{-1, false, 0}, Case{-2, false, 8}}) {
    SCOPED_TRACE("shadow " + std::to_string(c.shadow));
    TestPc t;
    FillPattern(t.scr);
    WindowArgs a = Args(1);
    a.shadow = c.shadow;
    WINDOW(t.scr, 5, 20, 7, 29, a);
    for (int r = 3; r <= 10; ++r) {
      for (int col = 15; col <= 32; ++col) {
        // The box's own cells are checked by other tests.
        if (r >= 4 && r <= 8 && col >= 19 && col <= 30) continue;  // the box
        const bool shadowed = (r >= 5 && r <= 8 && (col == 17 || col == 18)) ||
                              (r == 9 && col >= 17 && col <= 28);
        SCOPED_TRACE("row " + std::to_string(r) + " col " + std::to_string(col));
        EXPECT_EQ(t.attr(r, col), shadowed ? c.attr : PatternAttr(r, col));
        EXPECT_EQ(CharAt(t.scr, r, col),
                  shadowed && c.characters ? 176 : PatternChar(r, col));
      }
    }
  }
}

TEST(Window, PerCallSettingsAreResetAfterTheCall) {
  TestPc t;
  WindowArgs a = Args(2);
  a.title = "Title";
  a.shadow = -3;
  a.explode = -1;
  a.titleAttr = 14;
  WINDOW(t.scr, 5, 10, 8, 29, a);
  // Title, shadow and explode hold for one call only. Frame, titleAttr and the colours carry over
  // to the next call.
  EXPECT_EQ(a.title, "");
  EXPECT_EQ(a.shadow, 0);
  EXPECT_EQ(a.explode, 0);
  EXPECT_EQ(a.frame, 2);
  EXPECT_EQ(a.titleAttr, 14);
  EXPECT_EQ(a.foreground, 15);
  EXPECT_EQ(a.background, 1);
}

TEST(Window, HidesTheCursorWithoutMovingIt) {
  TestPc t;
  SetCursor(t.scr, {.row = 3, .column = 7, .visible = true});
  WindowArgs a = Args(1);
  WINDOW(t.scr, 5, 10, 8, 29, a);
  EXPECT_FALSE(t.pc.cursorVisible());
  // SetCursor takes 1-based positions and the machine reports 0-based ones, so row 3, column 7
  // reads back as 2 and 6.
  EXPECT_EQ(t.pc.cursorRow(), 2);
  EXPECT_EQ(t.pc.cursorColumn(), 6);
}

TEST(Window, DrawsOnTheGivenPage) {
  TestPc t;
  const std::string before = ScreenDump(t.pc);
  WindowArgs a = Args(1);
  a.page = 3;
  a.shadow = -3;
  WINDOW(t.scr, 5, 10, 8, 29, a);
  // Page 3 is not the page shown, so the visible dump stays as it was.
  EXPECT_EQ(ScreenDump(t.pc), before);
  EXPECT_EQ(CharAt(t.scr, 4, 9, 3), 218);
  EXPECT_EQ(AttrAt(t.scr, 4, 9, 3), 0x1F);
  // The box covers rows 4-9 and columns 9-30, so row 10, column 31 lies in both the right and the
  // bottom shadow strips.
  EXPECT_EQ(AttrAt(t.scr, 10, 31, 3), 8);
}

// Keeps the screen at every wait, so the growth steps of an exploding box show.
class SnapshotHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  // Runs at each wait, so snapshots holds the screen as it stood at that wait, one entry per
  // explode step.
  void idle(Machine& pc, std::optional<uint32_t> untilTick) override {
    snapshots.push_back(ScreenDump(pc));
    HeadlessHost::idle(pc, untilTick);
  }
  std::vector<std::string> snapshots;
};

// Each row takes 81 characters of the dump, and the first 80 are its cells.
std::string Row(const std::string& dump, int r) { return dump.substr((r - 1) * 81, 80); }

TEST(Window, ExplodeGrowsFromTheCentreWaitingBetweenSteps) {
  Machine pc;
  SnapshotHost host(pc);
  Screen s(pc);
  WindowArgs a = Args(1);
  a.explode = 1000;  // long enough for one clock tick per step
  // Inside rows 5-14, columns 10-49: the first step is rows 9-10, columns 27-32,
  // and the left edge needs seven steps of three columns.
  WINDOW(s, 5, 10, 14, 49, a);
  ASSERT_EQ(host.snapshots.size(), 7u);
  const std::string& first = host.snapshots.front();
  // The first step's frame lies on rows 8 and 11, columns 26-33, hence offset 25 in the 0-based
  // row string.
  EXPECT_EQ(Row(first, 8).substr(25, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(Row(first, 11).substr(25, 8), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  // Row 7 is still blank, so nothing beyond the current step is drawn early.
  EXPECT_EQ(Row(first, 7), std::string(80, ' '));
  const std::string& third = host.snapshots[2];  // rows 7-12, columns 21-38
  EXPECT_EQ(Row(third, 6).substr(19, 20), "\xDA" + std::string(18, '\xC4') + "\xBF");
  EXPECT_EQ(a.explode, 0);

  // The end result is the plain box.
  Machine plainPc;
  Screen plain(plainPc);
  WindowArgs b = Args(1);
  WINDOW(plain, 5, 10, 14, 49, b);
  // After the last step the screen matches a box drawn without explode.
  EXPECT_EQ(ScreenDump(pc), ScreenDump(plainPc));
}

TEST(Window, NegativeExplodeGrowsWithoutWaiting) {
  Machine pc;
  SnapshotHost host(pc);
  Screen s(pc);
  WindowArgs a = Args(1);
  a.explode = -1;
  WINDOW(s, 5, 10, 14, 49, a);
  // A negative explode draws with no wait at all: no snapshot and no clock tick. The final frame
  // still ends up on row 4, columns 9-50.
  EXPECT_TRUE(host.snapshots.empty());
  EXPECT_EQ(pc.ticks(), 0u);
  EXPECT_EQ(Row(ScreenDump(pc), 4).substr(8, 42), "\xDA" + std::string(40, '\xC4') + "\xBF");
}

TEST(Strip, RemovesBlanksAndControlCharactersAtBothEnds) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"  ab c  ", "ab c"}, {"     ", ""}, {"", ""}, {"\t\x01x\r\n", "x"}, {"abc", "abc"}};
  for (const Case& c : cases) {
    std::string text = c.in;
    STRIP(text);
    EXPECT_EQ(text, c.out) << "input [" << c.in << "]";
  }
}

}  // namespace
}  // namespace travlex
