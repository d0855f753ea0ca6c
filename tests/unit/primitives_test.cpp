/*
 * Tests the screen primitives against a bare machine: writing text, saving, restoring and copying
 * pages and boxes, packing attributes, the cursor, keyboard reads, virtual-time waits and
 * character classes. Each test builds a Rig and works through its pc, its Screen s and its
 * scripted host. Expected byte offsets come from cell(), which lays a page out as 80 two-byte
 * cells per row. Keyboard tests rely on the host throwing ScriptExhausted once its scripted keys
 * run out, which is the only way an otherwise endless read or poll ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/headless.h"
#include "machine/keys.h"
#include "screen/screen.h"
#include "support/bare_pc.h"

namespace travlex {
namespace {

// Adds a raw byte read of the colour buffer, so tests can check exact offsets without going
// through the primitives under test.
struct Rig : test::BarePc {
  uint8_t colourByte(std::size_t off) const { return pc.colorVideo[off]; }
};

// Gives the byte offset of a 1-based cell plus page times pageLength. For example, cell(2, 3) on
// page 0 is ((2 - 1) * 80 + (3 - 1)) * 2 = 164.
std::size_t cell(int row, int column, int page = 0, int pageLength = 4096) {
  return static_cast<std::size_t>(page * pageLength + ((row - 1) * 80 + (column - 1)) * 2);
}

// ---- WriteAt ----

TEST(WriteAt, WritesCharactersWithOneAttributeAndWrapsPastColumn80) {
  struct Case {
    std::string text;
    int row, column;
    std::vector<std::pair<int, int>> cells;  // row, column of each character
  };
  // A character written past column 80 continues at column 1 of the next row, so ABCDE starting at
  // 1,78 ends at 2,2.
  const Case cases[] = {
      {"Hi", 3, 10, {{3, 10}, {3, 11}}},
      {"ABCDE", 1, 78, {{1, 78}, {1, 79}, {1, 80}, {2, 1}, {2, 2}}},
      {"Z", 25, 80, {{25, 80}}},
  };
  for (const Case& c : cases) {
    Rig r;
    // Comparing the whole buffer against a patched copy also proves that no byte outside the text
    // changed.
    const auto before = r.pc.colorVideo;
    WriteAt(r.s, c.text, c.row, c.column, 0x1E);
    auto expected = before;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      const std::size_t off = cell(c.cells[i].first, c.cells[i].second);
      expected[off] = static_cast<uint8_t>(c.text[i]);
      expected[off + 1] = 0x1E;
    }
    EXPECT_TRUE(r.pc.colorVideo == expected) << c.text;
  }
}

// Empty text leaves every byte alone, both with and without a page argument.
TEST(WriteAt, EmptyTextWritesNothing) {
  Rig r;
  const auto before = r.pc.colorVideo;
  WriteAt(r.s, "", 5, 5, 0x4F);
  WriteAt(r.s, "", 1, 1, 0x4F, 3);
  EXPECT_TRUE(r.pc.colorVideo == before);
}

// WriteAt steps rows by the BIOS column count. With 40 columns, row 2 column 3 is at (40 + 2) * 2
// = 84, and the 80-column offset 164 stays blank.
TEST(WriteAt, StepsRowsByTheBiosColumnCount) {
  Rig r;
  r.pc.setWord(bda::kColumns, 40);
  WriteAt(r.s, "Q", 2, 3, 0x70);
  EXPECT_EQ(r.colourByte((40 + 2) * 2), 'Q');
  EXPECT_EQ(r.colourByte((40 + 2) * 2 + 1), 0x70);
  EXPECT_EQ(r.colourByte(cell(2, 3)), ' ');
}

// ---- Pages ----

// Where each page operation puts a page on a colour adapter whose BIOS page
// length is not 4096: everything but FillAttr follows the BIOS.
TEST(Pages, ColourPagesStartAtThePageLengthExceptForFillAttr) {
  // Page 2 starts at 2 * pageLength, which is 8192 or 8000 here.
  for (int pageLength : {4096, 4000}) {
    Rig r;
    r.pc.setWord(bda::kPageLength, static_cast<uint16_t>(pageLength));
    const int page = 2;
    WriteAt(r.s, "W", 1, 1, 0x1F, page);
    EXPECT_EQ(r.colourByte(cell(1, 1, page, pageLength)), 'W') << pageLength;
    EXPECT_EQ(r.colourByte(cell(1, 1, page, pageLength) + 1), 0x1F);

    // FillAttr places page 2 at 8192 even when the BIOS says 4000. The cell at the BIOS position
    // therefore keeps its initial 0x07.
    FillAttr(r.s, 2, 1, 2, 1, 0x2E, page);
    EXPECT_EQ(r.colourByte(cell(2, 1, page, 4096) + 1), 0x2E) << pageLength;
    if (pageLength != 4096) {
      EXPECT_EQ(r.colourByte(cell(2, 1, page, pageLength) + 1), 0x07);
    }

    // A saved cell is a word holding the attribute in the high byte and the character in the low
    // byte.
    const CellBuffer box = SaveBox(r.s, 1, 1, 1, 1, page);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0], 0x1F00 | 'W');

    RestoreBox(r.s, CellBuffer{0x4E00 | 'R'}, 3, 1, 3, 1, page);
    EXPECT_EQ(r.colourByte(cell(3, 1, page, pageLength)), 'R');
    EXPECT_EQ(r.colourByte(cell(3, 1, page, pageLength) + 1), 0x4E);

    // A page saves 2000 cells. Index 160 is (3 - 1) * 80, which is row 3 column 1, where
    // RestoreBox put the R.
    const CellBuffer saved = SavePage(r.s, page);
    ASSERT_EQ(saved.size(), 2000u);
    EXPECT_EQ(saved[0], 0x1F00 | 'W');
    EXPECT_EQ(saved[160], 0x4E00 | 'R');

    RestorePage(r.s, CellBuffer(2000, 0x1200 | '*'), 5);
    EXPECT_EQ(r.colourByte(cell(1, 1, 5, pageLength)), '*');
    EXPECT_EQ(r.colourByte(cell(25, 80, 5, pageLength) + 1), 0x12);
    EXPECT_EQ(CharAt(r.s, 25, 80, 5), '*');
    EXPECT_EQ(AttrAt(r.s, 1, 1, page), 0x1F);
  }
}

// On the monochrome adapter every call works on the start of monoVideo whatever page is passed.
// The colour buffer stays exactly as it was.
TEST(Pages, MonochromeIgnoresThePageArgument) {
  Rig r;
  r.pc.setMono(true);
  const auto colourBefore = r.pc.colorVideo;
  WriteAt(r.s, "M", 1, 1, 0x0F, 3);
  FillAttr(r.s, 1, 2, 1, 2, 0x70, 3);
  RestoreBox(r.s, CellBuffer{0x0700 | 'b'}, 1, 3, 1, 3, 5);
  EXPECT_EQ(r.pc.monoVideo[0], 'M');
  EXPECT_EQ(r.pc.monoVideo[1], 0x0F);
  EXPECT_EQ(r.pc.monoVideo[3], 0x70);
  EXPECT_EQ(r.pc.monoVideo[4], 'b');
  // Reading page 6 still returns the cells written as pages 3 and 5. The middle cell is FillAttr's
  // 0x70 over the initial space.
  EXPECT_EQ(SaveBox(r.s, 1, 1, 1, 3, 6), (CellBuffer{0x0F00 | 'M', 0x7000 | ' ', 0x0700 | 'b'}));
  EXPECT_EQ(SavePage(r.s, 7)[0], 0x0F00 | 'M');
  EXPECT_EQ(r.pc.monoVideo[3 * 4096], ' ');  // page 3 itself untouched
  EXPECT_TRUE(r.pc.colorVideo == colourBefore);
}

// Copying page 0 to page 2 must change exactly the 4000 bytes at offset 8192, one 80 by 25 screen,
// and nothing beyond them.
TEST(Pages, CopyPageCopiesOneScreenAndNothingElse) {
  Rig r;
  for (int row = 1; row <= 25; ++row) WriteAt(r.s, std::string(80, static_cast<char>('A' + row)), row, 1, 0x30);
  auto expected = r.pc.colorVideo;
  std::copy_n(expected.begin(), 4000, expected.begin() + 2 * 4096);
  CopyPage(r.s, 0, 2);
  EXPECT_TRUE(r.pc.colorVideo == expected);
  EXPECT_EQ(ScreenDump(r.pc, 2), ScreenDump(r.pc, 0));
}

// Even on monochrome, page 2 keeps its own contents. After the menu is parked there and
// overwritten by the form, copying back restores the menu text and its 0x07 attribute.
TEST(Pages, CopyPageParksAScreenOnAMonochromeAdapterToo) {
  Rig r;
  r.pc.setMono(true);
  WriteAt(r.s, "menu", 1, 1, 0x07);
  CopyPage(r.s, 0, 2);
  WriteAt(r.s, "form", 1, 1, 0x70);
  CopyPage(r.s, 2, 0);
  EXPECT_EQ(ScreenText(r.pc, 1).substr(0, 4), "menu");
  EXPECT_EQ(AttrAt(r.s, 1, 1), 0x07);
}

// Page 8 lies past the eight 4096-byte pages, so reads give 0 and the write is discarded. Page 7's
// last cell is still a blank.
TEST(Pages, CellsBeyondVideoMemoryReadAsZero) {
  Rig r;
  EXPECT_EQ(CharAt(r.s, 1, 1, 8), 0);
  EXPECT_EQ(AttrAt(r.s, 1, 1, 8), 0);
  WriteAt(r.s, "x", 1, 1, 0x1F, 8);  // dropped, as on the bus
  EXPECT_EQ(CharAt(r.s, 25, 80, 7), ' ');
}

TEST(Pages, IsColorDisplayFollowsTheAdapter) {
  Rig r;
  EXPECT_TRUE(IsColorDisplay(r.s));
  r.pc.setMono(true);
  EXPECT_FALSE(IsColorDisplay(r.s));
}

// ---- Attributes ----

TEST(Attributes, ColorAttrPacksBackgroundForegroundAndBlink) {
  // For example, fg 30 is 16 + 14, so the low nibble is 0xE and the 16 sets bit 7; with bg 1 that
  // gives 0x9E. Both bg 12 and bg 28 give a high nibble of 0xC.
  struct Case {
    int fg, bg, attr;
  };
  const Case cases[] = {{14, 1, 0x1E}, {30, 1, 0x9E}, {7, 12, 0xC7}, {0, 0, 0x00},
                        {15, 15, 0xFF}, {31, 7, 0xFF}, {16, 0, 0x80}, {7, 28, 0xC7}};
  for (const Case& c : cases) EXPECT_EQ(ColorAttr(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
}

// With blink off, the whole high nibble is background, so 0x9E splits into 14 on 9. With blink on,
// bit 7 adds 16 to the foreground instead, giving 30 on 1. Either way, ColorAttr packs the pair
// back into the same byte.
TEST(Attributes, SplitAttrDependsOnTheBlinkState) {
  struct Case {
    bool blink;
    uint8_t attr;
    int fg, bg;
  };
  const Case cases[] = {
      {false, 0x9E, 14, 9}, {true, 0x9E, 30, 1}, {true, 0x1E, 14, 1},
      {false, 0x1E, 14, 1}, {true, 0xFF, 31, 7}, {false, 0xFF, 15, 15},
  };
  for (const Case& c : cases) {
    Rig r;
    SetBlink(r.s, c.blink);
    const ColorPair p = SplitAttr(r.s, c.attr);
    EXPECT_EQ(p.foreground, c.fg) << c.blink << " " << int(c.attr);
    EXPECT_EQ(p.background, c.bg) << c.blink << " " << int(c.attr);
    EXPECT_EQ(ColorAttr(p.foreground, p.background), c.attr);
  }
}

// The Screen's blinkState starts false while the machine's mode select byte starts at 0x29. Until
// SetBlink runs, SplitAttr therefore reads bit 7 as background. SetBlink updates both the flag and
// the BIOS byte.
TEST(Attributes, BlinkStateStartsOffAndSetBlinkRemembersIt) {
  Rig r;
  EXPECT_FALSE(r.s.blinkState);
  EXPECT_EQ(SplitAttr(r.s, 0x9E).background, 9);
  SetBlink(r.s, true);
  EXPECT_TRUE(r.s.blinkState);
  EXPECT_EQ(r.pc.byteAt(bda::kModeSelect), 0x29);
  SetBlink(r.s, false);
  EXPECT_FALSE(r.s.blinkState);
  EXPECT_EQ(r.pc.byteAt(bda::kModeSelect), 0x09);
}

// Only the attribute bytes inside rows 3-5, columns 10-12 change, and every character stays x.
// ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
TEST(Attributes, FillAttrSetsOnlyTheRectanglesAttributes) {
  Rig r;
  for (int row = 1; row <= 25; ++row) WriteAt(r.s, std::string(80, 'x'), row, 1, 0x07);
  FillAttr(r.s, 3, 10, 5, 12, 0x4F);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool inside = row >= 3 && row <= 5 && col >= 10 && col <= 12;
      ASSERT_EQ(AttrAt(r.s, row, col), inside ? 0x4F : 0x07) << row << "," << col;
      ASSERT_EQ(CharAt(r.s, row, col), 'x');
    }
  }
}

// Unlike WriteAt, FillAttr and RestoreBox step 160 bytes per row even with 40 BIOS columns. Row 2
// column 1's attribute is at 161, and row 3's first character is at 320.
TEST(Attributes, RectanglesStepRowsBy160Bytes) {
  Rig r;
  r.pc.setWord(bda::kColumns, 40);
  FillAttr(r.s, 2, 1, 2, 1, 0x5A);
  EXPECT_EQ(r.colourByte(161), 0x5A);
  RestoreBox(r.s, CellBuffer{0x1100 | 'k'}, 3, 1, 3, 1);
  EXPECT_EQ(r.colourByte(320), 'k');
}

// ---- Boxes ----

TEST(Boxes, BoxCellsCountsOrFlagsAnInvertedRectangle) {
  // The count is rows times columns, so 2,3 to 4,8 gives 3 * 6 = 18. A bottom above the top, or a
  // right edge left of the left edge, gives -1.
  struct Case {
    int top, left, bottom, right, cells;
  };
  const Case cases[] = {{5, 10, 4, 20, -1}, {1, 1, 25, 80, 2000}, {1, 20, 1, 10, -1},
                        {7, 7, 7, 7, 1},    {2, 3, 4, 8, 18}};
  for (const Case& c : cases) {
    EXPECT_EQ(BoxCells(c.top, c.left, c.bottom, c.right), c.cells)
        << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

// Cells are stored row by row as attribute << 8 | character, so a with 0x1E becomes 0x1E61.
TEST(Boxes, SaveBoxHoldsCellsRowByRowAsWords) {
  Rig r;
  WriteAt(r.s, "abc", 4, 5, 0x1E);
  WriteAt(r.s, "def", 5, 5, 0x2F);
  EXPECT_EQ(SaveBox(r.s, 4, 5, 5, 7),
            (CellBuffer{0x1E61, 0x1E62, 0x1E63, 0x2F64, 0x2F65, 0x2F66}));
}

// The 7 by 42 box is overwritten with text and then with attributes. RestoreBox must then bring
// back every byte of the whole buffer.
TEST(Boxes, RestoreBoxUndoesWhateverWasWrittenInBetween) {
  Rig r;
  for (int row = 1; row <= 25; ++row) {
    WriteAt(r.s, std::string(80, static_cast<char>('a' + row % 26)), row, 1,
            static_cast<uint8_t>(row));
  }
  const auto before = r.pc.colorVideo;
  const CellBuffer saved = SaveBox(r.s, 6, 20, 12, 61);
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(BoxCells(6, 20, 12, 61)));
  for (int row = 6; row <= 12; ++row) WriteAt(r.s, std::string(42, '#'), row, 20, 0xCE);
  FillAttr(r.s, 6, 20, 12, 61, 0x99);
  RestoreBox(r.s, saved, 6, 20, 12, 61);
  EXPECT_TRUE(r.pc.colorVideo == before);
}

// ScreenAttrs writes two hex digits per cell, so row 25 reads as 80 copies of 17.
TEST(Boxes, SavePageAndRestorePageRoundTrip) {
  Rig r;
  for (int row = 1; row <= 25; ++row) WriteAt(r.s, std::string(80, static_cast<char>('0' + row % 10)), row, 1, 0x17);
  const std::string dump = ScreenDump(r.pc);
  const CellBuffer page = SavePage(r.s, 0);
  ClearScreen(r.s, 0x70);
  EXPECT_NE(ScreenDump(r.pc), dump);
  RestorePage(r.s, page, 0);
  EXPECT_EQ(ScreenDump(r.pc), dump);
  std::string attrs;
  for (int i = 0; i < 80; ++i) attrs += "17";
  EXPECT_EQ(ScreenAttrs(r.pc, 25), attrs);
}

// ---- Cursor ----

TEST(Cursor, SetCursorChangesOnlyTheGivenSettings) {
  struct Case {
    CursorSetting set;
    int row, column;
    bool visible;
    int first, last;
  };
  // Starting from row 10, column 20, visible, lines 6-7.
  const Case cases[] = {
      {{}, 10, 20, true, 6, 7},
      {{.row = 3}, 3, 20, true, 6, 7},
      {{.column = 80}, 10, 80, true, 6, 7},
      {{.visible = false}, 10, 20, false, 6, 7},
      {{.firstLine = 0, .lastLine = 13}, 10, 20, true, 0, 13},
      {{.row = 25, .column = 1, .visible = true, .firstLine = 12, .lastLine = 13}, 25, 1, true, 12, 13},
  };
  for (const Case& c : cases) {
    Rig r;
    SetCursor(r.s, {.row = 10, .column = 20});
    SetCursor(r.s, c.set);
    EXPECT_EQ(r.pc.cursorRow() + 1, c.row);
    EXPECT_EQ(r.pc.cursorColumn() + 1, c.column);
    EXPECT_EQ(r.pc.cursorVisible(), c.visible);
    EXPECT_EQ(r.pc.cursorStart(), c.first);
    EXPECT_EQ(r.pc.cursorEnd(), c.last);
  }
}

TEST(Cursor, HiddenCursorKeepsItsShapeAndComesBack) {
  Rig r;
  SetCursor(r.s, {.visible = false});
  SetCursor(r.s, {.firstLine = 3});
  EXPECT_FALSE(r.pc.cursorVisible());
  SetCursor(r.s, {.visible = true});
  EXPECT_TRUE(r.pc.cursorVisible());
  EXPECT_EQ(r.pc.cursorStart(), 3);
  EXPECT_EQ(r.pc.cursorEnd(), 7);
}

// ---- Keyboard ----

TEST(Keyboard, ReadKeyReturnsGreyKeysAsExtendedOnes) {
  // A grey key arrives as ASCII 0xE0 with a nonzero scan, and ReadKey turns the 0xE0 into 0. With
  // scan 0, the 0xE0 is a typed character and stays. Every read reports no mouse buttons.
  struct Case {
    Key pressed;
    uint8_t ascii, scan;
  };
  const Case cases[] = {
      {{0xE0, 72}, 0, 72}, {{0xE0, 83}, 0, 83}, {{0, 59}, 0, 59},
      {{'a', 30}, 'a', 30}, {{0xE0, 0}, 0xE0, 0},  // Alt+224 types a character
  };
  for (const Case& c : cases) {
    Rig r;
    r.host.press(c.pressed);
    const KeyRead k = ReadKey(r.s);
    EXPECT_EQ(k.ascii, c.ascii) << int(c.pressed.ascii) << "," << int(c.pressed.scan);
    EXPECT_EQ(k.scan, c.scan);
    EXPECT_EQ(k.left + k.middle + k.right, 0);
  }
}

// Keys already in the BIOS ring come before the host's script. Once both are empty, ReadKey throws
// instead of waiting.
TEST(Keyboard, ReadKeyTakesBufferedKeysFirstInOrder) {
  Rig r;
  r.pc.pushKey(Key{'1', 2});
  r.host.press(Key{'2', 3});
  EXPECT_EQ(ReadKey(r.s).ascii, '1');
  EXPECT_EQ(r.host.pendingKeys(), 1u);
  EXPECT_EQ(ReadKey(r.s).ascii, '2');
  EXPECT_THROW(ReadKey(r.s), ScriptExhausted);
}

// PollKey returns zeros when nothing waits. Otherwise it removes the key, also turning a grey
// key's 0xE0 into 0, so the next poll finds nothing.
TEST(Keyboard, PollKeyReturnsZeroWhenNothingWaits) {
  Rig r;
  const KeyRead k = PollKey(r.s);
  EXPECT_EQ(k.ascii, 0);
  EXPECT_EQ(k.scan, 0);
  r.pc.pushKey(Key{0xE0, 80});
  const KeyRead down = PollKey(r.s);
  EXPECT_EQ(down.ascii, 0);
  EXPECT_EQ(down.scan, 80);
  EXPECT_EQ(PollKey(r.s).scan, 0);
}

// The loop has no exit of its own. It ends when the script is empty and the host throws, after
// Down (80) and Enter (28) have been seen.
TEST(Keyboard, PollingPicksUpScriptedKeysAndGivesUpWhenTheyRunOut) {
  Rig r;
  r.host.press(keys::kDown);
  r.host.press(keys::kEnter);
  std::vector<uint8_t> scans;
  // A poll loop as a pick list runs it.
  EXPECT_THROW(
      for (;;) {
        const KeyRead k = PollKey(r.s);
        if (k.scan) scans.push_back(k.scan);
      },
      ScriptExhausted);
  EXPECT_EQ(scans, (std::vector<uint8_t>{80, 28}));
}

TEST(Keyboard, FlushKeysDiscardsEveryWaitingKey) {
  Rig r;
  for (char c : std::string("abcdef")) r.pc.pushKey(keys::Char(static_cast<uint8_t>(c)));
  FlushKeys(r.s);
  EXPECT_FALSE(r.pc.peekKey());
  EXPECT_EQ(PollKey(r.s).ascii, 0);
}

// For example, 0x5A has bits 6 and 4 set, which reads as caps and scroll. Writing the opposite
// states gives 0xA0 over the kept low nibble 0x0A, so the result is 0xAA.
TEST(Keyboard, LockKeysAreBits7To4AndSettingThemKeepsShiftBits) {
  struct Case {
    uint8_t flags;
    LockKeys keys;
  };
  const Case cases[] = {
      {0x00, {false, false, false, false}}, {0x80, {true, false, false, false}},
      {0x40, {false, true, false, false}},  {0x20, {false, false, true, false}},
      {0x10, {false, false, false, true}},  {0xFF, {true, true, true, true}},
      {0x5A, {false, true, false, true}},
  };
  for (const Case& c : cases) {
    Rig r;
    r.pc.setShiftFlags(c.flags);
    const LockKeys got = GetLockKeys(r.s);
    EXPECT_EQ(got.insert, c.keys.insert) << int(c.flags);
    EXPECT_EQ(got.caps, c.keys.caps) << int(c.flags);
    EXPECT_EQ(got.num, c.keys.num) << int(c.flags);
    EXPECT_EQ(got.scroll, c.keys.scroll) << int(c.flags);

    // Writing the opposite lock state back leaves bits 0-3 alone.
    SetLockKeys(r.s, {!c.keys.insert, !c.keys.caps, !c.keys.num, !c.keys.scroll});
    EXPECT_EQ(r.pc.shiftFlags(), static_cast<uint8_t>((c.flags & 0x0F) | (~c.flags & 0xF0)))
        << int(c.flags);
  }
}

// F1, Up, grey Down and x are read and skipped. The y is accepted and stored upper-cased in
// answer[0], leaving the rest of answer and the n after it alone.
TEST(Keyboard, GetKeyInSetWaitsForAnAllowedLetter) {
  Rig r;
  r.host.press(keys::F(1));
  r.host.press(keys::kUp);
  r.host.press(Key{0xE0, 80});
  r.host.press(keys::Char('x'));
  r.host.press(keys::Char('y'));
  r.host.press(keys::Char('n'));
  std::string answer = "?-";
  GetKeyInSet(r.s, "YN", answer);
  EXPECT_EQ(answer, "Y-");
  EXPECT_EQ(r.host.pendingKeys(), 1u);  // the n is still to come
}

// With an empty answer string, GetKeyInSet returns before reading anything. The y stays with the
// host and the BIOS ring stays empty.
TEST(Keyboard, GetKeyInSetWithAnEmptyAnswerReadsNoKey) {
  Rig r;
  r.host.press(keys::Char('y'));
  std::string answer;
  GetKeyInSet(r.s, "YN", answer);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(r.host.pendingKeys(), 1u);
  EXPECT_FALSE(r.pc.peekKey());
}

// An empty set accepts the first character key: F10 is skipped and q is stored as Q.
TEST(Keyboard, GetKeyInSetWithNoAllowedSetTakesAnyCharacterKey) {
  Rig r;
  r.host.press(keys::F(10));
  r.host.press(keys::Char('q'));
  std::string answer = " ";
  GetKeyInSet(r.s, "", answer);
  EXPECT_EQ(answer, "Q");
}

// When the script ends before an accepted key arrives, the exception leaves answer unchanged.
TEST(Keyboard, GetKeyInSetNeverReturnsWithoutAnAcceptedKey) {
  Rig r;
  r.host.type("abc");
  std::string answer = " ";
  EXPECT_THROW(GetKeyInSet(r.s, "YN", answer), ScriptExhausted);
  EXPECT_EQ(answer, " ");
}

// ---- Time ----

TEST(Time, WaitsCountTicksOnTheVirtualClock) {
  // One second counts as 18 ticks, so the case -2 means WaitSeconds(2) and 36 ticks. The clock
  // starts at 1000, and elapsed time is measured from there.
  struct Case {
    int ticks;   // WaitTicks argument, or -seconds for WaitSeconds
    uint32_t elapsed;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {18, 18}, {-1, 18}, {-2, 36}};
  for (const Case& c : cases) {
    Rig r;
    r.host.advance(1000);
    if (c.ticks >= 0) {
      WaitTicks(r.s, c.ticks);
    } else {
      WaitSeconds(r.s, -c.ticks);
    }
    EXPECT_EQ(r.host.ticks() - 1000, c.elapsed) << c.ticks;
  }
}

// Waiting takes no keys: the k in the BIOS ring and the Esc in the script are both still there
// afterwards, in that order.
TEST(Time, KeysPressedBeforeAWaitStayQueued) {
  Rig r;
  r.pc.pushKey(keys::Char('k'));
  r.host.press(keys::kEsc);
  WaitTicks(r.s, 5);
  WaitSeconds(r.s, 1);
  EXPECT_EQ(r.pc.peekKey(), keys::Char('k'));
  EXPECT_EQ(r.host.pendingKeys(), 1u);
  EXPECT_EQ(ReadKey(r.s).ascii, 'k');
  EXPECT_EQ(ReadKey(r.s).ascii, 27);
}

// A host whose clock moves one tick per wait, as a real one seen from a busy loop.
class SteppingHost : public HostPort {
 public:
  // Each wait moves the clock by exactly one tick, so the count of waits equals the ticks waited.
  void idle(Machine&, std::optional<uint32_t>) override {
    ++waits;
    ++now;
  }
  uint32_t ticks() override { return now; }
  int runProgram(Machine&, const std::vector<std::string>&) override { return 0; }
  // 0xFFFFFFF0 is 16 ticks before the 32-bit counter wraps to 0.
  uint32_t now = 0xFFFFFFF0u;  // about to wrap
  int waits = 0;
};

// WaitTicks counts tick changes, so crossing the wrap still takes exactly 40 waits. The unsigned
// sum 0xFFFFFFF0 + 40 wraps to 0x18.
TEST(Time, WaitTicksCountsTickChangesAcrossTheCounterWrap) {
  Machine pc;
  SteppingHost host;
  pc.host = &host;
  Screen s(pc);
  WaitTicks(s, 40);
  EXPECT_EQ(host.waits, 40);
  EXPECT_EQ(host.now, 0xFFFFFFF0u + 40u);
  // host is declared after pc and is destroyed first, so pc's pointer to it is cleared here.
  pc.host = nullptr;
}

// ---- Character classes ----

TEST(CharClasses, OneBitPerKindOfCharacter) {
  // Each class is a single bit: 1 for letters, 2 for digits, 4 for printable punctuation, 8 for
  // controls 0-31 and 127, 16 for bytes 128-255, and 32 for space.
  struct Case {
    int from, to, cls;
  };
  const Case cases[] = {
      {'A', 'Z', 1}, {'a', 'z', 1}, {'0', '9', 2}, {33, 47, 4}, {58, 64, 4}, {91, 96, 4},
      {123, 126, 4}, {0, 31, 8},    {127, 127, 8}, {128, 255, 16}, {32, 32, 32},
  };
  int seen[256] = {};
  for (const Case& c : cases) {
    for (int ch = c.from; ch <= c.to; ++ch) {
      EXPECT_EQ(CharClass(static_cast<uint8_t>(ch)), c.cls) << ch;
      ++seen[ch];
    }
  }
  for (int ch = 0; ch < 256; ++ch) EXPECT_EQ(seen[ch], 1) << ch;  // the table covers every code once
}

}  // namespace
}  // namespace travlex
