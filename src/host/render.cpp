/*
 * Turns an 80x25 page of character/attribute pairs into terminal bytes. Each attribute maps to a
 * 16-bit style through a 256-entry table built by ColorStyle or MonoStyle. render walks the cells,
 * skips those equal to shown_, and for the rest calls moveTo and paintCell; through setPen these
 * emit the shortest cursor moves and SGR changes they find from the tracked pen_, row_ and
 * column_. A tracked value of -1 means unknown and forces absolute output, and invalidate resets
 * them all. SizeNotice, ScreenAsText and ScreenAsColoredText build standalone text with no tracked
 * state.
 */
#include "host/render.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/cp437.h"

namespace travlex {
namespace {

// A cell's style packed in 16 bits: foreground in bits 0-3, background in
// 4-7, then SGR flags. kHidden marks an MDA attribute that shows nothing; the
// cell is drawn as a plain blank.
constexpr uint16_t kColors = 0x0100;     // explicit colours (else terminal default)
constexpr uint16_t kBold = 0x0200;
constexpr uint16_t kUnderline = 0x0400;
constexpr uint16_t kBlink = 0x0800;
constexpr uint16_t kReverse = 0x1000;
constexpr uint16_t kHidden = 0x2000;

// The SGR parameter that sets a flag and the one that clears it; setPen's diff needs both.
struct Flag {
  uint16_t bit;
  std::string_view on;
  std::string_view off;
};
constexpr Flag kFlags[] = {
    {kBold, "1", "22"}, {kUnderline, "4", "24"}, {kBlink, "5", "25"}, {kReverse, "7", "27"}};

constexpr uint8_t kRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// The PC numbers colours blue-green-red, ANSI red-green-blue.
constexpr uint8_t kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// SGR parameters of each palette colour as foreground and background.
struct ColorParams {
  std::array<std::string, 16> fg;
  std::array<std::string, 16> bg;
};

// For Ansi16, colour 1 maps through kAnsiOrder to 4, giving "34" and "44". Colour 9 takes the
// bright range, giving "94" and "104". TrueColor instead writes "38;2;r;g;b" from kRgb.
ColorParams MakeParams(Palette palette) {
  ColorParams p;
  for (int i = 0; i < 16; ++i) {
    if (palette == Palette::TrueColor) {
      const std::string rgb = std::to_string(kRgb[i][0]) + ';' + std::to_string(kRgb[i][1]) +
                              ';' + std::to_string(kRgb[i][2]);
      p.fg[i] = "38;2;" + rgb;
      p.bg[i] = "48;2;" + rgb;
    } else {
      const int ansi = kAnsiOrder[i & 7];
      p.fg[i] = std::to_string((i < 8 ? 30 : 90) + ansi);
      p.bg[i] = std::to_string((i < 8 ? 40 : 100) + ansi);
    }
  }
  return p;
}

// Each table is built on its first call and then reused, so setPen can append its strings on every
// change without rebuilding them.
const ColorParams& ParamsOf(Palette palette) {
  static const ColorParams trueColor = MakeParams(Palette::TrueColor);
  static const ColorParams ansi = MakeParams(Palette::Ansi16);
  return palette == Palette::TrueColor ? trueColor : ansi;
}

// The low nibble is the foreground. With blink on, bit 7 blinks and the background keeps only
// three bits; otherwise the full high nibble allows a bright background. Attr 0x9E gives
// foreground 14 and background 1 plus kBlink with blink on, and background 9 with it off.
uint16_t ColorStyle(uint8_t attr, bool blink) {
  uint16_t s = kColors | (attr & 0x0F);
  if (blink) {
    s |= static_cast<uint16_t>((attr & 0x70));
    if (attr & 0x80) s |= kBlink;
  } else {
    s |= static_cast<uint16_t>(attr & 0xF0);
  }
  return s;
}

// How a monochrome display adapter shows an attribute.
uint16_t MonoStyle(uint8_t attr, bool blink) {
  if ((attr & 0x77) == 0x00) return kHidden;
  uint16_t s = 0;
  if ((attr & 0x77) == 0x70) {
    s |= kReverse;
  } else if ((attr & 0x07) == 0x01) {
    s |= kUnderline;
  }
  if (attr & 0x08) s |= kBold;
  if (blink && (attr & 0x80)) s |= kBlink;
  return s;
}

// A short SGR sequence built on the stack: frames may carry hundreds.
class Sgr {
 public:
  void add(std::string_view param) {
    if (size_ > 2) buf_[size_++] = ';';
    std::memcpy(buf_ + size_, param.data(), param.size());
    size_ += param.size();
  }
  // The view points into buf_, so it stays valid only while this Sgr lives; setPen appends it
  // before either Sgr goes out of scope.
  std::string_view finish() {
    buf_[size_++] = 'm';
    return {buf_, size_};
  }

 private:
  char buf_[96] = {'\x1b', '['};
  std::size_t size_ = 2;
};

// Writes the digits last first, then copies them out in reverse, so 25 becomes "25" without
// allocating.
void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// NUL, space and 255 all draw as an empty cell.
bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

}  // namespace

// NO_COLOR counts only when set and non-empty. TERM values "dumb", "vt…", "…-m" and "…-mono" also
// give mono, so "xterm-mono" is mono. The palette is chosen on its own: TrueColor for COLORTERM
// "truecolor" or "24bit", or TERM ending "-direct", else Ansi16.
TerminalColors ChooseColors(const char* noColor, const char* colorTerm, const char* term) {
  const std::string_view t = term ? term : "";
  const bool monoTerm = t == "dumb" || t.starts_with("vt") || t.ends_with("-m") ||
                        t.ends_with("-mono");
  TerminalColors c;
  c.mono = (noColor && *noColor) || monoTerm;
  const std::string_view ct = colorTerm ? colorTerm : "";
  if (ct == "truecolor" || ct == "24bit" || t.ends_with("-direct")) c.palette = Palette::TrueColor;
  return c;
}

Frame FrameOf(const Machine& pc) {
  Frame f;
  f.cells = pc.visiblePage();
  f.mono = pc.isMono();
  f.blink = pc.blinkEnabled();
  f.cursorRow = pc.cursorRow();
  f.cursorColumn = pc.cursorColumn();
  f.cursorVisible =
      pc.cursorVisible() && f.cursorRow < kScreenRows && f.cursorColumn < kScreenColumns;
  // Scan lines from the top of a 8-line (CGA/VGA) or 14-line (MDA) cell: a
  // cursor starting in the upper half covers most of it.
  f.blockCursor = pc.cursorStart() <= (f.mono ? 7 : 4);
  return f;
}

// shown_ is left as it is; known_ false alone makes the next render clear the screen and repaint
// every cell.
void ScreenRenderer::invalidate() {
  known_ = false;
  pen_ = -1;
  row_ = column_ = -1;
  cursorShown_ = -1;
  cursorShape_ = -1;
}

// The table depends only on mono and blink, so it is rebuilt only when either changes.
void ScreenRenderer::updateStyles(const Frame& frame) {
  if (stylesReady_ && stylesMono_ == frame.mono && stylesBlink_ == frame.blink) return;
  for (int a = 0; a < 256; ++a) {
    const auto attr = static_cast<uint8_t>(a);
    styles_[a] = frame.mono ? MonoStyle(attr, frame.blink) : ColorStyle(attr, frame.blink);
  }
  stylesMono_ = frame.mono;
  stylesBlink_ = frame.blink;
  stylesReady_ = true;
}

// Builds both a full SGR (reset, flags, colours) and, when pen_ is known, a diff from it, and
// sends the shorter. Going from bold grey-on-black to plain grey-on-black, the full form
// "ESC[0;37;40m" is 10 bytes and the diff "ESC[22m" is 5.
void ScreenRenderer::setPen(uint16_t style, std::string& out) {
  if (pen_ == style) return;
  const ColorParams& colors = ParamsOf(palette_);
  Sgr full;
  full.add("0");
  for (const Flag& f : kFlags) {
    if (style & f.bit) full.add(f.on);
  }
  if (style & kColors) {
    full.add(colors.fg[style & 0x0F]);
    full.add(colors.bg[(style >> 4) & 0x0F]);
  }
  std::string_view best = full.finish();

  Sgr diff;
  if (pen_ >= 0) {
    const auto pen = static_cast<uint16_t>(pen_);
    for (const Flag& f : kFlags) {
      if ((pen & f.bit) != (style & f.bit)) diff.add(style & f.bit ? f.on : f.off);
    }
    if (style & kColors) {
      const bool had = (pen & kColors) != 0;
      if (!had || (pen & 0x0F) != (style & 0x0F)) diff.add(colors.fg[style & 0x0F]);
      if (!had || (pen & 0xF0) != (style & 0xF0)) diff.add(colors.bg[(style >> 4) & 0x0F]);
    } else if (pen & kColors) {
      // Leaving explicit colours, 39 and 49 return the foreground and background to the terminal's
      // defaults.
      diff.add("39;49");
    }
    const std::string_view d = diff.finish();
    if (d.size() < best.size()) best = d;
  }
  out += best;
  pen_ = style;
}

// Picks the cheapest known-relative move. From (3,10), reaching (3,12) costs "ESC[2C" and (3,11)
// costs "ESC[C"; a return to column 0 is a bare CR. Stepping to the next row's start is CR LF.
// Anything else is absolute: (5,0) is "ESC[6H" and (0,0) is "ESC[H".
void ScreenRenderer::moveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column_ >= 0 && column == 0) {
    out += '\r';
  } else if (row == row_ && column_ >= 0) {
    out += "\x1b[";
    const int n = column > column_ ? column - column_ : column_ - column;
    if (n > 1) AppendNumber(out, n);
    out += column > column_ ? 'C' : 'D';
  } else if (row_ >= 0 && row == row_ + 1 && column == 0) {
    out += "\r\n";
  } else {
    out += "\x1b[";
    if (row > 0 || column > 0) AppendNumber(out, row + 1);
    if (column > 0) {
      out += ';';
      AppendNumber(out, column + 1);
    }
    out += 'H';
  }
  row_ = row;
  column_ = column;
}

// kHidden is stripped before setPen, so a hidden cell gets a space in the pen its style leaves.
void ScreenRenderer::paintCell(int index, uint16_t style, std::string& out) {
  const uint8_t ch = static_cast<uint8_t>(shown_[index] & 0xFF);
  setPen(style & ~kHidden, out);
  out += (style & kHidden) ? std::string_view(" ") : Cp437Glyph(ch);
  // Past the last column the cursor waits for a wrap: where it stands then
  // differs between terminals.
  if (++column_ >= kScreenColumns) row_ = column_ = -1;
}

// DECSCUSR, the shape and the show or hide sequence are each sent only when they differ from what
// was last sent.
void ScreenRenderer::finishCursor(const Frame& frame, std::string& out) {
  const bool visible = frame.cursorVisible && frame.cursorRow >= 0 &&
                       frame.cursorRow < kScreenRows && frame.cursorColumn >= 0 &&
                       frame.cursorColumn < kScreenColumns;
  if (!visible) {
    if (cursorShown_ != 0) out += "\x1b[?25l";
    cursorShown_ = 0;
    return;
  }
  const int shape = frame.blockCursor ? 2 : 4;  // steady block, steady underline
  if (shape != cursorShape_) {
    out += "\x1b[";
    AppendNumber(out, shape);
    out += " q";
    cursorShape_ = shape;
  }
  moveTo(frame.cursorRow, frame.cursorColumn, out);
  if (cursorShown_ != 1) out += "\x1b[?25h";
  cursorShown_ = 1;
}

// A change of mono or blink alters what the same cell bytes look like, so it forces a full repaint
// just as an unknown terminal does. After ESC[0m the pen is the default (style 0), but row_ and
// column_ stay unknown, so the first move is absolute.
std::string ScreenRenderer::render(const Frame& frame) {
  std::string out;
  updateStyles(frame);
  const bool everything = !known_ || frame.mono != shownMono_ || frame.blink != shownBlink_;
  if (!known_) {
    out.reserve(8192);
    out += "\x1b[0m\x1b[2J";
    pen_ = 0;
    known_ = true;
  }
  shownMono_ = frame.mono;
  shownBlink_ = frame.blink;

  const uint8_t* cells = frame.cells;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const int i = row * kScreenColumns + col;
      // Character in the low byte and attribute in the high byte, the same packing as shown_.
      const auto cell = static_cast<uint16_t>(cells[2 * i] | (cells[2 * i + 1] << 8));
      if (!everything && cell == shown_[i]) continue;
      // Rewriting a short run of unchanged cells in the current pen is
      // cheaper than stepping over it.
      if (row == row_ && column_ >= 0 && column_ < col) {
        const int from = row * kScreenColumns + column_;
        std::size_t bytes = 0;
        bool samePen = true;
        for (int j = from; j < i && samePen; ++j) {
          const uint16_t s = styles_[shown_[j] >> 8];
          samePen = (s & ~kHidden) == pen_;
          bytes += (s & kHidden) ? 1 : Cp437Glyph(static_cast<uint8_t>(shown_[j])).size();
        }
        // Skipping ahead costs 3 bytes for one column ("ESC[C"), 4 for 2 to 9 columns and 5
        // beyond. Three unchanged one-byte cells in the current pen cost 3 bytes against 4 for
        // "ESC[3C", so they are rewritten and moveTo then has nothing left to do.
        const std::size_t step = (col - column_ > 1) ? 4 + (col - column_ > 9) : 3;
        if (samePen && bytes <= step) {
          for (int j = from; j < i; ++j) paintCell(j, styles_[shown_[j] >> 8], out);
        }
      }
      moveTo(row, col, out);
      // shown_ is updated first because paintCell takes the glyph from shown_.
      shown_[i] = cell;
      paintCell(i, styles_[cell >> 8], out);
    }
  }
  finishCursor(frame, out);
  return out;
}

// Clears the screen, homes the cursor and hides it, then breaks the text at the last space within
// the width. A word longer than the width is cut hard, and output stops after rows lines; a width
// or height of zero or less counts as 1. At 20 columns, the first line is "Please enlarge the".
std::string SizeNotice(int columns, int rows) {
  const std::string text = "Please enlarge the terminal to at least 80x25 (it is now " +
                           std::to_string(columns) + "x" + std::to_string(rows) + ").";
  std::string out = "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
  // Word-wrapped to the width it has.
  const int width = columns > 0 ? columns : 1;
  std::size_t pos = 0;
  int line = 0;
  while (pos < text.size() && line < (rows > 0 ? rows : 1)) {
    std::size_t end = std::min(text.size(), pos + static_cast<std::size_t>(width));
    if (end < text.size()) {
      const std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > pos) end = space;
    }
    if (line > 0) out += "\r\n";
    out.append(text, pos, end - pos);
    pos = end;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    ++line;
  }
  return out;
}

// Attributes are ignored. An empty row between others stays as an empty line, since keep only cuts
// the rows after the last non-empty one.
std::string ScreenAsText(const uint8_t* cells) {
  std::string out;
  std::size_t keep = 0;  // length up to the last non-empty line
  for (int row = 0; row < kScreenRows; ++row) {
    const uint8_t* r = cells + row * kScreenColumns * 2;
    int len = kScreenColumns;
    while (len > 0 && IsBlank(r[(len - 1) * 2])) --len;
    for (int c = 0; c < len; ++c) out += Cp437Glyph(r[c * 2]);
    out += '\n';
    if (len > 0) keep = out.size();
  }
  out.resize(keep);
  return out;
}

}  // namespace travlex

namespace travlex {
namespace {

// The whole SGR of a style, from the terminal's defaults.
std::string FullSgr(uint16_t style, Palette palette) {
  std::string out = "\x1b[0";
  for (const Flag& f : kFlags) {
    if (style & f.bit) out += ';' + std::string(f.on);
  }
  if (style & kColors) {
    const ColorParams& p = ParamsOf(palette);
    out += ';' + p.fg[style & 0x0F] + ';' + p.bg[(style >> 4) & 0x0F];
  }
  return out + 'm';
}

uint16_t StyleOf(const Frame& frame, uint8_t attr) {
  return frame.mono ? MonoStyle(attr, frame.blink) : ColorStyle(attr, frame.blink);
}

// Whether the cell shows anything beyond the black of an empty screen.
bool Shows(const Frame& frame, const uint8_t* cell) {
  const uint16_t style = StyleOf(frame, cell[1]);
  if (style & kHidden) return false;
  if (!IsBlank(cell[0])) return true;
  if (frame.mono) return (style & kReverse) != 0;
  return ((style >> 4) & 0x0F) != 0;
}

}  // namespace

// The pen starts unknown on each row. A hidden cell sends one reset and a space, and the pen of 0
// it leaves equals a plain mono style, so a following 0x07 cell needs no new SGR.
std::string ScreenAsColoredText(const Frame& frame, Palette palette) {
  std::string out;
  std::size_t keep = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    const uint8_t* r = frame.cells + row * kScreenColumns * 2;
    int len = kScreenColumns;
    while (len > 0 && !Shows(frame, r + (len - 1) * 2)) --len;
    int pen = -1;
    for (int c = 0; c < len; ++c) {
      const uint16_t style = StyleOf(frame, r[c * 2 + 1]);
      if (style & kHidden) {
        if (pen != 0) out += "\x1b[0m";
        pen = 0;
        out += ' ';
        continue;
      }
      if (style != pen) out += FullSgr(style, palette);
      pen = style;
      out += Cp437Glyph(r[c * 2]);
    }
    if (len > 0) out += "\x1b[0m";
    out += '\n';
    if (len > 0) keep = out.size();
  }
  out.resize(keep);
  return out;
}

}  // namespace travlex
