/*
 * Shows every foreground/background pair at once as a 16 by 16 grid of "ABC" cells and lets the
 * user pick one with a movable marker. The grid and the fixed texts are drawn once. After that,
 * each key either moves the marker (extended keys, looked up in kMoves), jumps back to the
 * starting pair (Esc) or ends the choice (Enter). Every change goes through showPair, which
 * redraws the sample window, the two colour names and the mix line, erases the old markers and
 * draws the new ones. The pair left at the end is written back through the two reference
 * parameters.
 */
#include "config/color_selector.h"

#include <algorithm>
#include <string>

#include "screen/window.h"

namespace travlex {
namespace {

constexpr uint8_t kBrightWhite = 0x0F;  // Bright White on Black
constexpr uint8_t kBlackOnBlack = 0x00;
// Cell (f, b) sits at row 4 + b, column 10 + 4 * f; for example, Yellow on Blue (14, 1) is at row
// 5, column 66.
constexpr int kGridTop = 4;        // row of background 0
constexpr int kGridLeft = 10;      // column of foreground 0
constexpr int kCellWidth = 4;      // "ABC" and a gap
constexpr int kNameColumn = 22;
constexpr int kForegroundRow = 21, kBackgroundRow = 22, kMixRow = 23;
// These two characters are drawn in the gap columns on either side of the chosen cell.
constexpr uint8_t kLeftMarker = 16, kRightMarker = 17;

struct Pair {
  int foreground = 0;
  int background = 0;
  bool operator==(const Pair&) const = default;
};

// Column 40 minus half the length, a half rounded to the even neighbour.
int centredColumn(std::string_view text) {
  // Halves are rounded to the even neighbour: length 6 gives half 3 (column 37), length 7 gives
  // half 4 (column 36), and length 5 gives half 2 (column 38).
  const int n = static_cast<int>(text.size());
  int half = n / 2;
  if (n % 2 == 1 && half % 2 == 1) ++half;
  return 40 - half;
}

void drawGrid(Screen& s) {
  for (int b = 0; b < 16; ++b) {
    for (int f = 0; f < 16; ++f) WriteAt(s, "ABC", kGridTop + b, kGridLeft + kCellWidth * f, ColorAttr(f, b));
  }
}

void drawTexts(Screen& s, std::string_view title) {
  WriteAt(s, title, 1, centredColumn(title), kBrightWhite);
  WriteAt(s, "Move color selector with cursor keys and <Enter> or <Esc> to restore original", 25, 2,
          kBrightWhite);
  WriteAt(s, "Foreground: ", kForegroundRow, 10, kBrightWhite);
  WriteAt(s, "Background: ", kBackgroundRow, 10, kBrightWhite);
  WriteAt(s, "Colormix:   ", kMixRow, 10, kBrightWhite);
}

// "14/Yellow" in its own colour on Black; Black itself shows on White.
void showColorName(Screen& s, int row, int color) {
  // Eighteen blanks clear the old name first, so a short name such as "0/Black" leaves nothing of
  // "15/Bright White".
  WriteAt(s, std::string(18, ' '), row, kNameColumn, kBlackOnBlack);
  // Black on Black would be invisible, so Black is shown on White instead.
  const uint8_t attr = color == 0 ? ColorAttr(0, 7) : ColorAttr(color, 0);
  WriteAt(s, std::to_string(color) + "/" + std::string(kColorNames[static_cast<std::size_t>(color)]), row,
          kNameColumn, attr);
}

void placeMarkers(Screen& s, Pair p, char left, char right) {
  const int row = kGridTop + p.background;
  // The left marker goes one column before "ABC" and the right one just after it; for foreground 0
  // these are columns 9 and 13.
  WriteAt(s, std::string(1, left), row, kGridLeft - 1 + kCellWidth * p.foreground, kBrightWhite);
  WriteAt(s, std::string(1, right), row, kGridLeft + 3 + kCellWidth * p.foreground, kBrightWhite);
}

void showPair(Screen& s, Pair p, Pair previous) {
  const uint8_t attr = ColorAttr(p.foreground, p.background);
  WindowArgs sample{.frame = 1, .foreground = p.foreground, .background = p.background, .title = "Sample Window"};
  WINDOW(s, 22, 41, 22, 71, sample);
  WriteAt(s, "Extended window text sample", 22, 43, attr);
  showColorName(s, kForegroundRow, p.foreground);
  showColorName(s, kBackgroundRow, p.background);
  WriteAt(s, " \xB0\xB1\xB2\xDB", kMixRow, kNameColumn, attr);
  // The old markers are erased before the new ones are drawn, so the first call, where previous
  // equals p, still leaves its markers on screen.
  placeMarkers(s, previous, ' ', ' ');
  placeMarkers(s, p, static_cast<char>(kLeftMarker), static_cast<char>(kRightMarker));
}

// A key that moves the marker: by a step, or to one end of the grid.
struct Move {
  uint8_t scan;
  // A pointer to the member the key changes, either foreground or background.
  int Pair::*number;
  bool toEnd;
  int value;  // the step, or the end moved to
};
constexpr Move kMoves[] = {
    {75, &Pair::foreground, false, -1}, {77, &Pair::foreground, false, +1},  // Left, Right
    {72, &Pair::background, false, -1}, {80, &Pair::background, false, +1},  // Up, Down
    {71, &Pair::foreground, true, 0},   {79, &Pair::foreground, true, 15},   // Home, End
    {73, &Pair::background, true, 0},   {81, &Pair::background, true, 15},   // PgUp, PgDn
};

Pair moved(Pair p, uint8_t scan) {
  for (const Move& m : kMoves) {
    if (m.scan != scan) continue;
    int& n = p.*(m.number);
    // Clamping keeps a step at an edge in place; Left at foreground 0 gives -1, which clamps back
    // to 0.
    n = std::clamp(m.toEnd ? m.value : n + m.value, 0, 15);
  }
  return p;
}

// A value outside 0 to 15 starts at 0.
int inRange(int color) { return color >= 0 && color <= 15 ? color : 0; }

}  // namespace

void ColorSelector(Screen& s, int& foreground, int& background, std::string_view title) {
  SetBlink(s, false);
  // This is the pair that Esc returns to.
  const Pair start{inRange(foreground), inRange(background)};
  ClearScreen(s, kBrightWhite);
  drawGrid(s);
  drawTexts(s, title);
  Pair p = start;
  showPair(s, p, p);
  for (;;) {
    const KeyRead key = ReadKey(s);
    if (key.ascii == 13) break;
    // An ascii code of 0 means an extended key, which is looked up by its scan code; any other key
    // leaves the pair as it is.
    const Pair next = key.ascii == 27 ? start : key.ascii == 0 ? moved(p, key.scan) : p;
    // Nothing is redrawn when the pair is unchanged, for example Esc while still at the start or a
    // step against an edge.
    if (next == p) continue;
    showPair(s, next, p);
    p = next;
  }
  foreground = p.foreground;
  background = p.background;
}

}  // namespace travlex
