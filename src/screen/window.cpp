/*
 * Draws framed boxes for WINDOW and WINDOW2. drawWindow checks the frame style, draws the box at
 * once or grows it from the centre, and then adds a shadow. drawBox builds the top, middle and
 * bottom rows as strings from one style's characters, puts an optional title into the top row, and
 * writes each row in one attribute. The title, shadow and explode settings of WindowArgs last for
 * one call only and are cleared before returning.
 */
#include "screen/window.h"

#include <algorithm>
#include <array>

#include "screen/helpers.h"

namespace travlex {

namespace {

constexpr uint8_t kShade = 176;

// Corners and lines of one frame style; sides of the interior rows.
struct FrameChars {
  uint8_t topLeft, top, topRight;
  uint8_t sideLeft, sideRight;
  uint8_t bottomLeft, bottom, bottomRight;
};

// Styles 0-5; style 6 takes the caller's character everywhere.
constexpr std::array<FrameChars, 6> kFrames{{
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
    {218, 196, 191, 179, 179, 192, 196, 217},
    {201, 205, 187, 186, 186, 200, 205, 188},
    {214, 196, 183, 186, 186, 211, 196, 189},
    {213, 205, 184, 179, 179, 212, 205, 190},
    {220, 220, 220, 221, 222, 223, 223, 223},
}};

// WINDOW accepts styles up to 4, WINDOW2 up to this one.
constexpr int kOwnCharStyle = 6;

struct Rect {
  int top, left, bottom, right;
  bool operator==(const Rect&) const = default;
};

// The row is inner plus two cells wide: one corner or side character on each end and lineCh
// between. With inner 10 it has 12 characters.
std::string borderRow(uint8_t leftCh, uint8_t lineCh, uint8_t rightCh, int inner) {
  std::string row(static_cast<std::size_t>(inner + 2), static_cast<char>(lineCh));
  row.front() = static_cast<char>(leftCh);
  row.back() = static_cast<char>(rightCh);
  return row;
}

// Values below 32 are a foreground colour set on the frame's background. Larger values are used
// whole as the attribute.
uint8_t titleAttribute(int titleAttr, int background) {
  if (titleAttr < 32) return ColorAttr(titleAttr, background);
  return static_cast<uint8_t>(titleAttr);
}

// The rectangle is the inside of the box. The frame rows go at r.top-1 and r.bottom+1, and every
// row starts at column r.left-1.
void drawBox(Screen& s, const Rect& r, const WindowArgs& args, uint8_t frameChar) {
  const uint8_t attr = ColorAttr(args.foreground, args.background);
  const FrameChars f = args.frame == kOwnCharStyle
                           ? FrameChars{frameChar, frameChar, frameChar, frameChar,
                                        frameChar, frameChar, frameChar, frameChar}
                           : kFrames[static_cast<std::size_t>(args.frame)];
  const int inner = r.right - r.left + 1;
  std::string top = borderRow(f.topLeft, f.top, f.topRight, inner);
  const std::string middle = borderRow(f.sideLeft, ' ', f.sideRight, inner);
  const std::string bottom = borderRow(f.bottomLeft, f.bottom, f.bottomRight, inner);

  const bool ownChar = args.frame == kOwnCharStyle;
  // The title is shown only when it fits with its brackets or blanks and the corners. With a
  // 12-character top row, a 7-character title fits a bracketed style (7+5=12) but not style 6
  // (7+6=13).
  const std::size_t margin = ownChar ? 6 : 5;
  const bool showTitle = !args.title.empty() && args.title.size() + margin <= top.size();
  if (showTitle) {
    const std::string label = ownChar ? " " + args.title + " " : "[" + args.title + "]";
    top.replace(ownChar ? 2 : 1, label.size(), label);
  }

  WriteAt(s, top, r.top - 1, r.left - 1, attr, args.page);
  for (int row = r.top; row <= r.bottom; ++row) {
    WriteAt(s, middle, row, r.left - 1, attr, args.page);
  }
  WriteAt(s, bottom, r.bottom + 1, r.left - 1, attr, args.page);
  // The title text is written again in its own attribute. It starts just after the opening bracket
  // or blank, at string index 2 or 3, which is column r.left+1 or r.left+2.
  if (showTitle && args.titleAttr != -1) {
    WriteAt(s, args.title, r.top - 1, r.left + (ownChar ? 2 : 1),
            titleAttribute(args.titleAttr, args.background), args.page);
  }
}

void drawShadow(Screen& s, const Rect& r, int shadow, int page) {
  if (shadow == 0) return;
  // Values of -3 or less shade, in attribute 8, the two columns right of the frame (rows top to
  // bottom+2) and the row below it.
  if (shadow <= -3) {  // attribute only, lower right
    FillAttr(s, r.top, r.right + 2, r.bottom + 2, r.right + 3, 8, page);
    FillAttr(s, r.bottom + 2, r.left + 1, r.bottom + 2, r.right + 2, 8, page);
    return;
  }
  // This works out to r.right-1. The bottom run then spans r.right-r.left+3 cells from r.left-3,
  // the same length as the shade string drawn below.
  const int runEnd = r.left - 3 + (r.right - r.left + 3) - 1;
  if (shadow < 0) {  // attribute only, lower left
    // -1 blanks the cells to attribute 0 and -2 to 8. Either way, only the attributes of the two
    // columns left of the frame and the row below are changed.
    const uint8_t attr = shadow == -1 ? 0 : 8;
    FillAttr(s, r.top, r.left - 3, r.bottom + 1, r.left - 2, attr, page);
    FillAttr(s, r.bottom + 2, r.left - 3, r.bottom + 2, runEnd, attr, page);
    return;
  }
  // A positive shadow value is itself the attribute of the shade characters drawn at the lower
  // left.
  const auto attr = static_cast<uint8_t>(shadow);
  const std::string pair(2, static_cast<char>(kShade));
  for (int row = r.top; row <= r.bottom + 1; ++row) WriteAt(s, pair, row, r.left - 3, attr, page);
  WriteAt(s, std::string(static_cast<std::size_t>(r.right - r.left + 3), static_cast<char>(kShade)),
          r.bottom + 2, r.left - 3, attr, page);
}

// The growth steps of an exploding box, from the centre out to its final size.
void explodeBox(Screen& s, const Rect& final, const WindowArgs& args, uint8_t frameChar) {
  // For an inside 10 wide and 5 high, the walk starts at the centre row with left at final.left+5
  // and right at final.right-5. Each step widens the box by 3 columns per side and 1 row per side,
  // clamped to the final edges, until cur equals final.
  const int halfWidth = (final.right - final.left + 1) / 2;
  const int halfHeight = (final.bottom - final.top + 1) / 2;
  Rect cur{final.top + halfHeight, final.left + halfWidth, final.bottom - halfHeight,
           final.right - halfWidth};
  do {
    cur.left = std::max(cur.left - 3, final.left);
    cur.right = std::min(cur.right + 3, final.right);
    if (cur.top > final.top) --cur.top;
    if (cur.bottom < final.bottom) ++cur.bottom;
    drawBox(s, cur, args, frameChar);
    // A negative explode value still grows the box step by step, but without waiting between
    // steps.
    if (args.explode > 0) WaitRetraces(s, args.explode);
  } while (cur != final);
}

void drawWindow(Screen& s, const Rect& r, WindowArgs& args, int maxStyle, uint8_t frameChar) {
  SetCursor(s, {.visible = false});
  // An out-of-range style falls back to style 0, which frames the box with blanks.
  if (args.frame < 0 || args.frame > maxStyle) args.frame = 0;
  if (args.explode == 0) {
    drawBox(s, r, args, frameChar);
  } else {
    explodeBox(s, r, args, frameChar);
  }
  drawShadow(s, r, args.shadow, args.page);
  args.title.clear();
  args.shadow = 0;
  args.explode = 0;
}

}  // namespace

void WINDOW(Screen& s, int top, int left, int bottom, int right, WindowArgs& args) {
  drawWindow(s, {top, left, bottom, right}, args, 4, ' ');
}

void WINDOW2(Screen& s, int top, int left, int bottom, int right, WindowArgs& args,
             uint8_t frameChar) {
  drawWindow(s, {top, left, bottom, right}, args, 6, frameChar);
}

void STRIP(std::string& text) { text.resize(static_cast<std::size_t>(TrimmedLength(text, 3))); }

}  // namespace travlex
