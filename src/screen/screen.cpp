/*
 * Implements the screen, keyboard and timing calls over the emulated PC in s.pc. Text goes
 * straight into video memory as character and attribute byte pairs, and cursor and mode settings
 * live in the BIOS data area. Keys come from the BIOS buffer, with the host polled or idled while
 * waiting. Cell writes and reads are checked against eight colour pages, so cells out of range are
 * dropped on write and read as 0.
 */
#include "screen/screen.h"

#include <algorithm>

namespace travlex {

// Ending is an exception, so the stack unwinds to whatever handles ProgramEnd, carrying the exit
// code.
void EndProgram(int code) { throw ProgramEnd{code}; }

namespace {

constexpr int kRectStride = 160;

// Start of a page for the text and rectangle operations; an MDA has one page.
std::size_t pageStart(const Screen& s, int page) {
  if (s.pc.isMono()) return 0;
  // Colour pages are spaced by the page length held in the BIOS data area, not by a fixed size.
  return static_cast<std::size_t>(page) * s.pc.wordAt(bda::kPageLength);
}

std::size_t cellOffset(const Screen& s, int row, int column, int page) {
  // Always 80 columns: row 2, column 3 of page 0 is byte 164.
  return pageStart(s, page) + static_cast<std::size_t>(((row - 1) * 80 + (column - 1)) * 2);
}

// Video writes past the adapter's memory are dropped, as on the bus.
constexpr std::size_t kVideoSize = kPageBytes * kColorPages;

void pokeCell(Screen& s, std::size_t off, uint8_t ch, uint8_t attr) {
  if (off + 1 >= kVideoSize) return;
  uint8_t* v = s.pc.video();
  v[off] = ch;
  v[off + 1] = attr;
}

}  // namespace

void WriteAt(Screen& s, std::string_view text, int row, int column, uint8_t attr, int page) {
  const int columns = s.pc.wordAt(bda::kColumns);
  // Unlike cellOffset, this takes the row width from the BIOS column count; text longer than the
  // row continues on the next one.
  std::size_t off = pageStart(s, page) + static_cast<std::size_t>(((row - 1) * columns + (column - 1)) * 2);
  for (char c : text) {
    pokeCell(s, off, static_cast<uint8_t>(c), attr);
    off += 2;
  }
}

uint8_t ColorAttr(int foreground, int background) {
  int attr = ((background & 15) * 16) | (foreground & 15);
  // Foreground 16 and above sets the blink bit: foreground 20 on background 1 gives 16 + 4 + 128 =
  // 148.
  if (foreground & 16) attr += 128;
  return static_cast<uint8_t>(attr);
}

ColorPair SplitAttr(const Screen& s, uint8_t attr) {
  // While blinking is on, this inverts ColorAttr: 148 gives foreground 20 and background 1. With
  // blink off, bit 7 stays in the background, which can then be 8-15.
  if (s.blinkState && (attr & 0x80)) return {(attr & 15) + 16, (attr / 16) & 7};
  return {attr & 15, attr / 16};
}

void SetBlink(Screen& s, bool on) {
  s.pc.setBlinkMode(on);
  s.blinkState = on;
}

void FillAttr(Screen& s, int top, int left, int bottom, int right, uint8_t attr, int page) {
  // Rectangles use the fixed page size and a 160-byte row, whatever the BIOS data area holds.
  const std::size_t start = s.pc.isMono() ? 0 : static_cast<std::size_t>(page) * kPageBytes;
  uint8_t* v = s.pc.video();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // The +1 addresses the attribute byte, leaving characters as they are.
      const std::size_t off = start + static_cast<std::size_t>((r - 1) * kRectStride + (c - 1) * 2) + 1;
      if (off < kVideoSize) v[off] = attr;
    }
  }
}

int BoxCells(int top, int left, int bottom, int right) {
  if (bottom < top || right < left) return -1;
  return (bottom - top + 1) * (right - left + 1);
}

CellBuffer SaveBox(Screen& s, int top, int left, int bottom, int right, int page) {
  CellBuffer cells;
  const int n = BoxCells(top, left, bottom, right);
  if (n <= 0) return cells;
  cells.reserve(static_cast<std::size_t>(n));
  const uint8_t* v = s.pc.video();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const std::size_t off = cellOffset(s, r, c, page);
      // Each cell packs the character in the low byte and the attribute in the high byte, the
      // order RestoreBox unpacks.
      cells.push_back(off + 1 < kVideoSize ? static_cast<uint16_t>(v[off] | (v[off + 1] << 8)) : 0);
    }
  }
  return cells;
}

void RestoreBox(Screen& s, const CellBuffer& cells, int top, int left, int bottom, int right,
                int page) {
  std::size_t i = 0;
  for (int r = top; r <= bottom; ++r) {
    // A buffer shorter than the box restores only as many cells as it holds, row by row.
    for (int c = left; c <= right && i < cells.size(); ++c, ++i) {
      pokeCell(s, cellOffset(s, r, c, page), static_cast<uint8_t>(cells[i] & 0xFF),
               static_cast<uint8_t>(cells[i] >> 8));
    }
  }
}

CellBuffer SavePage(Screen& s, int page) { return SaveBox(s, 1, 1, 25, 80, page); }

void RestorePage(Screen& s, const CellBuffer& cells, int page) {
  RestoreBox(s, cells, 1, 1, 25, 80, page);
}

void CopyPage(Screen& s, int from, int to) {
  // Both adapters keep eight pages here, so parking a screen works on an MDA too.
  uint8_t* v = s.pc.video();
  // Only kScreenBytes are copied, so the visible screen moves rather than the whole page.
  if (from < 0 || to < 0 || from >= kColorPages || to >= kColorPages || from == to) return;
  std::copy_n(v + from * kPageBytes, kScreenBytes, v + to * kPageBytes);
}

bool IsColorDisplay(const Screen& s) { return !s.pc.isMono(); }

void SetCursor(Screen& s, const CursorSetting& c) {
  Machine& pc = s.pc;
  // The row is kept in the high byte of the cursor word and the column in the low byte, both
  // 0-based.
  if (c.row) pc.setByte(bda::kCursorPos + 1, static_cast<uint8_t>(*c.row - 1));
  if (c.column) pc.setByte(bda::kCursorPos, static_cast<uint8_t>(*c.column - 1));
  uint8_t start = pc.byteAt(bda::kCursorShape + 1);
  uint8_t end = pc.byteAt(bda::kCursorShape);
  // Bit 5 of the start line hides the cursor. Setting firstLine keeps that bit and visible only
  // flips it, so each field changes without disturbing the others.
  if (c.firstLine) start = static_cast<uint8_t>((start & 0x20) | (*c.firstLine & 0x1F));
  if (c.lastLine) end = static_cast<uint8_t>(*c.lastLine & 0x1F);
  if (c.visible) start = static_cast<uint8_t>(*c.visible ? (start & 0x1F) : (start | 0x20));
  pc.setByte(bda::kCursorShape + 1, start);
  pc.setByte(bda::kCursorShape, end);
}

CursorPlace GetCursorPlace(const Screen& s) {
  return {s.pc.cursorRow() + 1, s.pc.cursorColumn() + 1};
}

int VideoMode(const Screen& s) { return s.pc.byteAt(bda::kVideoMode); }

// Cells outside video memory read as 0, as an empty bus would.
uint8_t CharAt(const Screen& s, int row, int column, int page) {
  const std::size_t off = cellOffset(s, row, column, page);
  return off + 1 < kVideoSize ? s.pc.video()[off] : 0;
}

uint8_t AttrAt(const Screen& s, int row, int column, int page) {
  const std::size_t off = cellOffset(s, row, column, page);
  return off + 1 < kVideoSize ? s.pc.video()[off + 1] : 0;
}

void ClearScreen(Screen& s, uint8_t attr) {
  uint8_t* v = s.pc.video();
  // Clears only the first screen of video memory, then homes the cursor without touching its
  // shape.
  for (int i = 0; i < kScreenBytes; i += 2) {
    v[i] = ' ';
    v[i + 1] = attr;
  }
  SetCursor(s, {.row = 1, .column = 1});
}

// ---- Keyboard and time ----

void FlushKeys(Screen& s) { s.pc.flushKeys(); }

namespace {
KeyRead asRead(Key k) {
  // Grey keys of an enhanced keyboard arrive with E0h; they read as the keypad ones.
  if (k.ascii == 0xE0 && k.scan != 0) k.ascii = 0;
  return KeyRead{k.ascii, k.scan};
}
}  // namespace

// Waits by idling the host until the BIOS buffer holds a key.
KeyRead ReadKey(Screen& s, bool) {
  for (;;) {
    if (auto k = s.pc.popKey()) return asRead(*k);
    s.pc.idle(std::nullopt);
  }
}

KeyRead ReadKeyThreeButton(Screen& s, bool mouse) { return ReadKey(s, mouse); }

KeyRead PollKey(Screen& s, bool) {
  // Keys reach the BIOS buffer only through the host, so a poll must let it in.
  if (!s.pc.peekKey()) s.pc.poll();
  if (auto k = s.pc.popKey()) return asRead(*k);
  return {};
}

LockKeys GetLockKeys(const Screen& s) {
  const uint8_t f = s.pc.shiftFlags();
  return {(f & kbd::kInsert) != 0, (f & kbd::kCaps) != 0, (f & kbd::kNum) != 0,
          (f & kbd::kScroll) != 0};
}

void SetLockKeys(Screen& s, const LockKeys& k) {
  // The low four bits of the flags are kept and each lock bit is rebuilt from k, so a false field
  // clears its lock.
  uint8_t f = s.pc.shiftFlags() & 0x0F;
  if (k.insert) f |= kbd::kInsert;
  if (k.caps) f |= kbd::kCaps;
  if (k.num) f |= kbd::kNum;
  if (k.scroll) f |= kbd::kScroll;
  s.pc.setShiftFlags(f);
}

void GetKeyInSet(Screen& s, std::string_view allowed, std::string& answer) {
  if (answer.empty()) return;
  for (;;) {
    KeyRead k = ReadKey(s);
    if (k.ascii == 0) continue;
    char c = static_cast<char>(k.ascii);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Extended keys are skipped and lower-case letters raised before the test; an empty set
    // accepts any ASCII key.
    if (allowed.empty() || allowed.find(c) != std::string_view::npos) {
      answer[0] = c;
      return;
    }
  }
}

void WaitTicks(Screen& s, int n) {
  if (n <= 0) return;
  // Comparing the signed difference keeps the wait right even if the tick count wraps past 2^32
  // during it.
  const uint32_t target = s.pc.ticks() + static_cast<uint32_t>(n);
  while (static_cast<int32_t>(s.pc.ticks() - target) < 0) s.pc.idle(target);
}

// 18 whole ticks stand for a second.
void WaitSeconds(Screen& s, int n) { WaitTicks(s, n * 18); }

void Beep(Screen& s) { s.pc.beep(); }
void Click(Screen& s) { s.pc.click(); }

DateTime GetDateTime(Screen& s) { return s.pc.dateTime(); }

int RunCommandInterpreter(Screen& s) { return s.pc.exec({Machine::commandInterpreter()}); }

int CharClass(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return charclass::kLetter;
  if (c >= '0' && c <= '9') return charclass::kDigit;
  if (c == ' ') return charclass::kSpace;
  if (c < 32 || c == 127) return charclass::kControl;
  if (c >= 128) return charclass::kHigh;
  return charclass::kOther;
}

}  // namespace travlex
