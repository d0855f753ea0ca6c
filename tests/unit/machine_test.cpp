/*
 * Tests the Machine's power-on BIOS data bytes, its keyboard ring, its video buffers and its clock
 * and speaker. Each test builds a fresh Machine. Most tests check it through both the typed
 * accessors and the raw biosData bytes, so those two views must agree. Offsets are relative to
 * segment 0040h, and words are stored low byte first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machine/keys.h"
#include "machine/machine.h"

namespace travlex {
namespace {

// Expected values are read straight from biosData. A width-2 entry combines the byte at the offset
// with the next byte shifted left by 8.
TEST(Machine, BiosDataAreaStartsAsAColourTextModeBios) {
  Machine pc;
  struct Case {
    int address;  // offset in segment 0040h
    int width;    // 1 byte or 2 (word, little-endian)
    int value;
  };
  const Case cases[] = {
      {0x10, 2, 0x0020}, {0x49, 1, 3},    {0x4A, 2, 80}, {0x4C, 2, 4096}, {0x63, 2, 0x3D4},
      {0x65, 1, 0x29},   {0x84, 1, 24},   {0x96, 1, 0x10}, {0x1A, 2, 0x1E}, {0x1C, 2, 0x1E},
      {0x60, 1, 7},      {0x61, 1, 6},    {0x62, 1, 0},  {0x17, 1, 0},
  };
  for (const Case& c : cases) {
    const int got = c.width == 2 ? pc.biosData[c.address] | (pc.biosData[c.address + 1] << 8)
                                 : pc.biosData[c.address];
    EXPECT_EQ(got, c.value) << "0040:" << std::hex << c.address;
  }
}

// The two arrays pair up by position, so a new constant must be added to both at the same index.
// The ASSERT catches a length mismatch before the loop indexes both arrays.
TEST(Machine, NamedOffsetsAreTheBiosAddresses) {
  const int offsets[] = {bda::kEquipment, bda::kKbdFlags, bda::kKbdFlags2, bda::kKbdHead,
                         bda::kKbdTail,   bda::kKbdBuffer, bda::kVideoMode, bda::kColumns,
                         bda::kPageLength, bda::kCursorPos, bda::kCursorShape, bda::kActivePage,
                         bda::kCrtcBase,  bda::kModeSelect, bda::kTicks,    bda::kRows,
                         bda::kKbdType};
  const int expected[] = {0x10, 0x17, 0x18, 0x1A, 0x1C, 0x1E, 0x49, 0x4A, 0x4C,
                          0x50, 0x60, 0x62, 0x63, 0x65, 0x6C, 0x84, 0x96};
  ASSERT_EQ(std::size(offsets), std::size(expected));
  for (std::size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(offsets[i], expected[i]) << i;
  EXPECT_EQ(bda::kKbdBufferEnd - bda::kKbdBuffer, 32);
}

// setWord stores the low byte first, and wordAt reassembles it the same way: 0xCD at 0x42 and 0xAB
// at 0x43 read as 0xABCD.
TEST(Machine, WordsAreLittleEndian) {
  Machine pc;
  pc.setWord(0x40, 0x1234);
  EXPECT_EQ(pc.biosData[0x40], 0x34);
  EXPECT_EQ(pc.biosData[0x41], 0x12);
  pc.biosData[0x42] = 0xCD;
  pc.biosData[0x43] = 0xAB;
  EXPECT_EQ(pc.wordAt(0x42), 0xABCD);
}

// The ring spans 32 bytes, which is 16 two-byte slots, but only 15 keys fit. A push into a full
// ring returns false, records exactly one Beep and drops the key.
TEST(Machine, KeyBufferHoldsFifteenKeysAndBeepsOnTheSixteenth) {
  Machine pc;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(pc.pushKey(Key{static_cast<uint8_t>('a' + i), 30})) << i;
  EXPECT_TRUE(pc.speaker.empty());
  EXPECT_FALSE(pc.pushKey(Key{'z', 44}));
  ASSERT_EQ(pc.speaker, std::vector<SpeakerEvent>{SpeakerEvent::Beep});
  for (int i = 0; i < 15; ++i) {
    auto k = pc.popKey();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->ascii, 'a' + i);
  }
  EXPECT_FALSE(pc.popKey());  // the dropped key never arrives
}

// Each key takes two bytes at the old tail, ASCII first and scan code second. The tail then steps
// by 2 and wraps from the last slot at 0x3C back to 0x1E.
TEST(Machine, KeysLiveInTheBiosRingAndWrapAround) {
  Machine pc;
  // Walk head and tail round the ring several times.
  for (int i = 0; i < 40; ++i) {
    const Key k{static_cast<uint8_t>(i), static_cast<uint8_t>(100 + i)};
    const int tail = pc.wordAt(bda::kKbdTail);
    ASSERT_TRUE(pc.pushKey(k));
    EXPECT_EQ(pc.biosData[tail], i);
    EXPECT_EQ(pc.biosData[tail + 1], 100 + i);
    const int next = pc.wordAt(bda::kKbdTail);
    EXPECT_EQ(next, tail == 0x3C ? 0x1E : tail + 2);
    EXPECT_GE(next, bda::kKbdBuffer);
    EXPECT_LT(next, bda::kKbdBufferEnd);
    EXPECT_EQ(pc.popKey(), k);
    EXPECT_EQ(pc.wordAt(bda::kKbdHead), next);
  }
  // A full ring straddling the end still holds exactly 15.
  int pushed = 0;
  while (pc.pushKey(Key{static_cast<uint8_t>(pushed), 1})) ++pushed;
  // After 40 push-pop rounds, head and tail sit at 0x1E + (40 mod 16) * 2 = 0x2E. The 15 keys
  // pushed here therefore run past 0x3C and wrap.
  EXPECT_EQ(pushed, 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pc.popKey(), (Key{static_cast<uint8_t>(i), 1}));
}

TEST(Machine, PeekLeavesTheKeyAndPopTakesTheOldestFirst) {
  Machine pc;
  EXPECT_FALSE(pc.peekKey());
  pc.pushKey(Key{'a', 30});
  pc.pushKey(Key{'b', 48});
  EXPECT_EQ(pc.peekKey(), (Key{'a', 30}));
  EXPECT_EQ(pc.peekKey(), (Key{'a', 30}));
  EXPECT_EQ(pc.popKey(), (Key{'a', 30}));
  EXPECT_EQ(pc.peekKey(), (Key{'b', 48}));
  EXPECT_EQ(pc.popKey(), (Key{'b', 48}));
  EXPECT_FALSE(pc.popKey());
}

TEST(Machine, FlushEmptiesTheBufferAndItFillsAgain) {
  Machine pc;
  for (int i = 0; i < 7; ++i) pc.pushKey(Key{'x', 45});
  pc.flushKeys();
  EXPECT_FALSE(pc.peekKey());
  EXPECT_EQ(pc.wordAt(bda::kKbdHead), pc.wordAt(bda::kKbdTail));
  int pushed = 0;
  while (pc.pushKey(Key{'y', 21})) ++pushed;
  EXPECT_EQ(pushed, 15);
}

// Only scan 82 with ASCII 0 or 0xE0 flips kInsert. The shift bits set beforehand must survive, the
// key is queued in every case, and a second press flips the bit back.
TEST(Machine, InsToggleTheInsertBitAndIsStillQueued) {
  struct Case {
    Key key;
    bool toggles;
  };
  const Case cases[] = {
      {{0, 82}, true},      // keypad Ins
      {{0xE0, 82}, true},   // grey Ins
      {{'0', 82}, false},   // keypad 0 with Num Lock
      {{0, 83}, false},     // Del
      {{'i', 23}, false},
  };
  for (const Case& c : cases) {
    Machine pc;
    pc.setShiftFlags(kbd::kCaps | kbd::kLeftShift);
    pc.keyPressed(c.key);
    const uint8_t expected = (kbd::kCaps | kbd::kLeftShift) | (c.toggles ? kbd::kInsert : 0);
    EXPECT_EQ(pc.shiftFlags(), expected) << int(c.key.ascii) << "," << int(c.key.scan);
    EXPECT_EQ(pc.popKey(), c.key);
    if (c.toggles) {
      pc.keyPressed(c.key);
      EXPECT_EQ(pc.shiftFlags(), kbd::kCaps | kbd::kLeftShift);
    }
  }
}

// Every page starts as space cells with attribute 0x07. The checks cover the first cell and bytes
// 3998-3999, the last cell of an 80 by 25 page.
TEST(Machine, ColourAdapterHasEightPagesOfBlanks) {
  Machine pc;
  EXPECT_FALSE(pc.isMono());
  EXPECT_EQ(pc.video(), pc.colorVideo.data());
  EXPECT_EQ(pc.colorVideo.size(), 8u * 4096u);
  for (int page = 0; page < 8; ++page) {
    const std::size_t base = static_cast<std::size_t>(page) * 4096;
    EXPECT_EQ(pc.colorVideo[base], ' ');
    EXPECT_EQ(pc.colorVideo[base + 1], 0x07);
    EXPECT_EQ(pc.colorVideo[base + 3998], ' ');
    EXPECT_EQ(pc.colorVideo[base + 3999], 0x07);
  }
}

// setMono repoints video() and visiblePage() and rewrites three BIOS values. Bits 4-5 of the
// equipment word read 0x30 in mono and 0x20 in colour.
TEST(Machine, MonochromeSwitchesTheAdapterAndItsBiosBytes) {
  Machine pc;
  pc.setMono(true);
  EXPECT_TRUE(pc.isMono());
  EXPECT_EQ(pc.video(), pc.monoVideo.data());
  EXPECT_EQ(pc.visiblePage(), pc.monoVideo.data());
  EXPECT_EQ(pc.wordAt(bda::kCrtcBase), 0x3B4);
  EXPECT_EQ(pc.byteAt(bda::kVideoMode), 7);
  EXPECT_EQ(pc.wordAt(bda::kEquipment) & 0x30, 0x30);
  pc.setMono(false);
  EXPECT_FALSE(pc.isMono());
  EXPECT_EQ(pc.video(), pc.colorVideo.data());
  EXPECT_EQ(pc.wordAt(bda::kCrtcBase), 0x3D4);
  EXPECT_EQ(pc.wordAt(bda::kEquipment) & 0x30, 0x20);
}

// Blink on and blink off differ only in bit 0x20 of the mode select byte.
TEST(Machine, BlinkModeLivesInTheModeSelectByte) {
  Machine pc;
  EXPECT_TRUE(pc.blinkEnabled());
  pc.setBlinkMode(false);
  EXPECT_EQ(pc.byteAt(bda::kModeSelect), 0x09);
  EXPECT_FALSE(pc.blinkEnabled());
  pc.setBlinkMode(true);
  EXPECT_EQ(pc.byteAt(bda::kModeSelect), 0x29);
  EXPECT_TRUE(pc.blinkEnabled());
}

// The position bytes hold the column, then the row. The byte at kCursorShape is the end line and
// the next byte is the start line. Setting 0x20 in the start byte hides the cursor while the start
// line still reads 6.
TEST(Machine, CursorReadsFromTheBiosBytes) {
  Machine pc;
  pc.setByte(bda::kCursorPos, 79);
  pc.setByte(bda::kCursorPos + 1, 24);
  EXPECT_EQ(pc.cursorRow(), 24);
  EXPECT_EQ(pc.cursorColumn(), 79);
  EXPECT_TRUE(pc.cursorVisible());
  EXPECT_EQ(pc.cursorStart(), 6);
  EXPECT_EQ(pc.cursorEnd(), 7);
  pc.setByte(bda::kCursorShape + 1, 0x20 | 6);
  EXPECT_FALSE(pc.cursorVisible());
  EXPECT_EQ(pc.cursorStart(), 6);
}

// With no host attached, idle advances the tick count by the amount waited. The count is mirrored
// as a low word and a high word, so 70000 reads as 4464 and 1.
TEST(Machine, WithoutAHostTheClockStillMovesWhenWaitedOn) {
  Machine pc;
  EXPECT_EQ(pc.ticks(), 0u);
  pc.idle(70000u);
  EXPECT_EQ(pc.ticks(), 70000u);
  EXPECT_EQ(pc.wordAt(bda::kTicks), 70000 & 0xFFFF);
  EXPECT_EQ(pc.wordAt(bda::kTicks + 2), 70000 >> 16);
}

TEST(Machine, SpeakerRecordsBeepsAndClicks) {
  Machine pc;
  pc.click();
  pc.beep();
  EXPECT_EQ(pc.speaker, (std::vector<SpeakerEvent>{SpeakerEvent::Click, SpeakerEvent::Beep}));
}

}  // namespace
}  // namespace travlex
