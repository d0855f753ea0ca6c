/*
 * Tests how ScreenRenderer turns an 80x25 text screen of character and attribute byte pairs into
 * terminal output. The first frame clears and paints every cell, and later frames send only the
 * cells, colours and cursor state that changed. Colours come from the attribute byte in 16-colour,
 * true-colour or monochrome form, and the high bit means blink or bright background. The helpers
 * FrameOf, ChooseColors, SizeNotice and ScreenAsText are checked as well. The last test drives
 * TerminalModel, a small terminal emulator, with random frames and compares every cell against
 * Expected, which works out the look of each cell on its own.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/render.h"

namespace travlex {
namespace {

// Owns a screen buffer of two bytes per cell, character then attribute, filled with spaces on
// 0x07. That matches what the renderer paints for a blank frame, so after one render the screen
// holds no differences.
struct Screen {
  std::array<uint8_t, kScreenBytes> cells{};
  Screen() {
    for (int i = 0; i < kScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  // Index (row * 80 + col) * 2 with no bounds check; row 24, column 79 is byte 3998.
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    cells[(row * 80 + col) * 2] = ch;
    cells[(row * 80 + col) * 2 + 1] = attr;
  }
  // The Frame points into cells rather than copying them, so a put made after this call shows in
  // the next render of the same Frame (used in the cursor test).
  Frame frame(bool mono = false, bool blink = false) const {
    Frame f;
    f.cells = cells.data();
    f.mono = mono;
    f.blink = blink;
    return f;
  }
};

TEST(Render, FirstFrameClearsAndPaintsEveryCell) {
  Screen s;
  s.put(0, 0, 'A', 0x07);
  ScreenRenderer r(Palette::Ansi16);
  const std::string out = r.render(s.frame());
  // Reset, clear and home, then 37;40 for attribute 0x07, the "A" and the rest of row 1. Row 2 is
  // then addressed with its row number only.
  const std::string start = "\x1b[0m\x1b[2J\x1b[H\x1b[37;40mA" + std::string(79, ' ') + "\x1b[2H";
  EXPECT_EQ(out.substr(0, start.size()), start);
  // The last row is addressed, painted in full, and the output ends by hiding the cursor, because
  // this Frame does not set it visible.
  const std::string end = "\x1b[25H" + std::string(80, ' ') + "\x1b[?25l";
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  // Clear 8, home 3, colour 8, 2000 cells, rows 2-9 at 4 bytes and 10-25 at
  // 5 bytes to address, hiding the cursor 6.
  EXPECT_EQ(out.size(), 8u + 3u + 8u + 2000u + 8u * 4u + 16u * 5u + 6u);
}

// With no cell or cursor change the second render returns an empty string.
TEST(Render, UnchangedScreenSendsNothing) {
  Screen s;
  ScreenRenderer r(Palette::Ansi16);
  r.render(s.frame());
  EXPECT_EQ(r.render(s.frame()), "");
}

// A renderer that has drawn the blank screen with the cursor hidden.
struct Drawn {
  // Renders once at construction, so each later change is measured against a fully drawn blank
  // screen. mono and blink are kept so every later frame uses the same mode, since a mode change
  // repaints every cell.
  explicit Drawn(Palette p = Palette::Ansi16, bool mono = false, bool blink = false)
      : r(p), mono(mono), blink(blink) {
    r.render(s.frame(mono, blink));
  }
  // Returns only the output caused by this one put.
  std::string change(int row, int col, uint8_t ch, uint8_t attr) {
    s.put(row, col, ch, attr);
    return r.render(s.frame(mono, blink));
  }
  Screen s;
  ScreenRenderer r;
  bool mono;
  bool blink;
};

TEST(Render, SmallChangesSendOnlyTheChangedCells) {
  {
    Drawn d;
    // Row 4, column 10 counted from 0 becomes "5;11" because CUP counts from 1. The colour is
    // unchanged, so no SGR is sent.
    EXPECT_EQ(d.change(4, 10, 'X', 0x07), "\x1b[5;11HX");
  }
  {
    Drawn d;  // a short unchanged gap in the same colour is rewritten, not skipped
    d.s.put(4, 10, 'X', 0x07);
    d.s.put(4, 13, 'Y', 0x07);
    EXPECT_EQ(d.r.render(d.s.frame()), "\x1b[5;11HX  Y");
  }
  {
    Drawn d;  // a long one is stepped over
    d.s.put(4, 10, 'X', 0x07);
    d.s.put(4, 30, 'Y', 0x07);
    // After X the cursor is at column 11 and Y is at column 30, so the gap is 19 cells, sent as
    // CUF 19.
    EXPECT_EQ(d.r.render(d.s.frame()), "\x1b[5;11HX\x1b[19CY");
  }
  {
    Drawn d;  // after the last column the next row is addressed afresh
    d.s.put(4, 79, 'X', 0x07);
    d.s.put(5, 0, 'Y', 0x07);
    // Writing column 79 leaves the terminal with a pending wrap, so the next row is addressed
    // absolutely ("\x1b[6H") instead of relying on CR LF.
    EXPECT_EQ(d.r.render(d.s.frame()), "\x1b[5;80HX\x1b[6HY");
  }
  {
    Drawn d;  // next row from the middle of a row
    d.s.put(4, 10, 'X', 0x07);
    d.s.put(5, 0, 'Y', 0x07);
    // From mid-row, CR LF reaches column 0 of the next row in two bytes.
    EXPECT_EQ(d.r.render(d.s.frame()), "\x1b[5;11HX\r\nY");
  }
  {
    Drawn d;
    // Byte 16 is sent as the UTF-8 form of its CP437 glyph. The next cell needs no move, since the
    // cursor already sits after the glyph.
    EXPECT_EQ(d.change(0, 0, 16, 0x07), "\x1b[H\xE2\x96\xBA");  // ►
    EXPECT_EQ(d.change(0, 1, 0, 0x07), " ");                    // NUL is a blank
  }
}

TEST(Render, AttributesChooseTheSgr) {
  struct Case {
    Palette palette;
    bool mono;
    bool blink;
    uint8_t attr;
    std::string expected;  // for 'X' at the top-left corner
  };
  const Palette A = Palette::Ansi16;
  const Palette T = Palette::TrueColor;
  // Worked example, 0x1E: foreground 14 maps through 14 & 7 = 6 to ANSI 3, and being bright adds
  // 60, giving 93. Background 1 gives 44. With blink off the high bit brightens the background, so
  // 0xCF gives 101; with blink on it gives 5 and the background drops to 41.
  const Case cases[] = {
      {A, false, false, 0x07, "X"},
      {A, false, false, 0x1E, "\x1b[93;44mX"},
      {A, false, false, 0x70, "\x1b[30;47mX"},
      {A, false, false, 0x4F, "\x1b[97;41mX"},
      {A, false, false, 0x36, "\x1b[33;46mX"},
      {A, false, false, 0xCF, "\x1b[97;101mX"},  // bright background
      {A, false, false, 0x87, "\x1b[100mX"},
      {A, false, true, 0xCF, "\x1b[5;97;41mX"},  // blinking
      {A, false, true, 0x87, "\x1b[5mX"},
      {A, false, true, 0x47, "\x1b[41mX"},
      {T, false, false, 0x07, "X"},
      {T, false, false, 0x1E, "\x1b[38;2;255;255;85;48;2;0;0;170mX"},
      {T, false, false, 0x06, "\x1b[38;2;170;85;0mX"},
      {T, false, false, 0x80, "\x1b[38;2;0;0;0;48;2;85;85;85mX"},
      {T, false, true, 0x9E, "\x1b[5;38;2;255;255;85;48;2;0;0;170mX"},
      {A, true, false, 0x07, "X"},
      {A, true, false, 0x70, "\x1b[7mX"},
      {A, true, false, 0xF0, "\x1b[7mX"},
      {A, true, false, 0x01, "\x1b[4mX"},
      {A, true, false, 0x09, "\x1b[1;4mX"},
      {A, true, false, 0x0F, "\x1b[1mX"},
      {A, true, false, 0x00, " "},
      {A, true, false, 0x08, " "},
      {A, true, false, 0x80, " "},
      {A, true, false, 0x88, " "},
      {A, true, false, 0x87, "X"},
      {A, true, true, 0x87, "\x1b[5mX"},
      {A, true, true, 0xF0, "\x1b[5;7mX"},
      {T, true, false, 0x70, "\x1b[7mX"},  // no colours on a monochrome screen
  };
  // Each case starts from a fresh Drawn whose last SGR is the one for 0x07 in that mode, so only
  // what differs is sent. In TrueColor, 0x06 changes only the foreground, and 0x07 sends just "X".
  for (const Case& c : cases) {
    Drawn d(c.palette, c.mono, c.blink);
    EXPECT_EQ(d.change(0, 0, 'X', c.attr), "\x1b[H" + c.expected)
        << "attr " << std::hex << int(c.attr) << " mono " << c.mono << " blink " << c.blink;
  }
}

TEST(Render, SgrChangesOnlyWhatDiffers) {
  Drawn d(Palette::Ansi16, true, false);
  EXPECT_EQ(d.change(0, 0, 'X', 0x0F), "\x1b[H\x1b[1mX");
  EXPECT_EQ(d.change(0, 1, 'Y', 0x09), "\x1b[4mY");  // bold stays
  // 22 turns bold off without touching underline, which stays from the previous cell.
  EXPECT_EQ(d.change(0, 2, 'Z', 0x01), "\x1b[22mZ");
  EXPECT_EQ(d.change(0, 3, 'W', 0x07), "\x1b[0mW");  // shorter than 24
  Drawn c;
  EXPECT_EQ(c.change(0, 0, 'X', 0x17), "\x1b[H\x1b[44mX");  // foreground unchanged
  EXPECT_EQ(c.change(0, 1, 'Y', 0x1E), "\x1b[93mY");
}

TEST(Render, CursorPositionVisibilityAndShape) {
  Drawn d;
  Frame f = d.s.frame();
  f.cursorVisible = true;
  f.cursorRow = 24;
  f.cursorColumn = 0;
  // The first visible frame sends the shape (4 for the non-block cursor), then the position, row
  // 25 column 1, then shows the cursor.
  EXPECT_EQ(d.r.render(f), "\x1b[4 q\x1b[25H\x1b[?25h");
  EXPECT_EQ(d.r.render(f), "");
  f.cursorRow = 2;
  f.cursorColumn = 4;
  EXPECT_EQ(d.r.render(f), "\x1b[3;5H");
  f.blockCursor = true;
  EXPECT_EQ(d.r.render(f), "\x1b[2 q");
  // A change elsewhere on the cursor's row: step there and back.
  d.s.put(2, 2, 'X', 0x07);
  // The cursor is at column 4 (0-based), so CUB 2 steps back to column 2. X is written, leaving
  // the cursor at 3, and CUF 1 returns it to 4.
  EXPECT_EQ(d.r.render(f), "\x1b[2DX\x1b[C");
  f.cursorVisible = false;
  EXPECT_EQ(d.r.render(f), "\x1b[?25l");
  d.s.put(2, 3, 'Y', 0x07);
  EXPECT_EQ(d.r.render(f), "\x1b[DY");  // hidden: it is not brought back
}

TEST(Render, InvalidateAndModeSwitchesRepaint) {
  Drawn d;
  d.r.invalidate();
  const std::string again = d.r.render(d.s.frame());
  // After invalidate, the first 8 bytes are the SGR reset and the clear, just as for a first
  // frame.
  EXPECT_EQ(again.substr(0, 8), "\x1b[0m\x1b[2J");
  EXPECT_GT(again.size(), 2000u);
  // Blinking on: every cell may look different, so all are sent, without a clear.
  const std::string blink = d.r.render(d.s.frame(false, true));
  EXPECT_EQ(blink.find("\x1b[2J"), std::string::npos);
  EXPECT_GT(blink.size(), 2000u);
  // Once repainted in blink mode, the same frame sends nothing.
  EXPECT_EQ(d.r.render(d.s.frame(false, true)), "");
}

TEST(Render, FrameOfReadsCursorAndVideoState) {
  struct Case {
    bool mono;
    uint8_t start;
    uint8_t end;
    int row;
    int col;
    bool visible;
    bool block;
  };
  const Case cases[] = {
      {false, 6, 7, 0, 0, true, false},     // BIOS default: underline
      {false, 0, 7, 3, 9, true, true},      // full block
      {false, 4, 7, 3, 9, true, true},      // half block
      {false, 5, 7, 3, 9, true, false},
      {false, 0x26, 7, 3, 9, false, false},  // bit 5 hides it
      {false, 6, 7, 25, 0, false, false},   // off the screen
      {false, 6, 7, 0, 80, false, false},
      {true, 11, 12, 0, 0, true, false},    // MDA underline
      {true, 0, 13, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    Machine pc;
    pc.setMono(c.mono);
    // The start line is the byte at kCursorShape + 1 and the end line the byte at kCursorShape.
    // For the position, the column comes first and the row at kCursorPos + 1.
    pc.setByte(bda::kCursorShape + 1, c.start);
    pc.setByte(bda::kCursorShape, c.end);
    pc.setByte(bda::kCursorPos, static_cast<uint8_t>(c.col));
    pc.setByte(bda::kCursorPos + 1, static_cast<uint8_t>(c.row));
    const Frame f = FrameOf(pc);
    EXPECT_EQ(f.cursorVisible, c.visible) << int(c.start) << " " << c.row << "," << c.col;
    if (c.visible) {
      EXPECT_EQ(f.blockCursor, c.block) << int(c.start);
      EXPECT_EQ(f.cursorRow, c.row);
      EXPECT_EQ(f.cursorColumn, c.col);
    }
    EXPECT_EQ(f.mono, c.mono);
    // cells is the machine's visible page itself, compared as a pointer.
    EXPECT_EQ(f.cells, pc.visiblePage());
  }
}

TEST(Render, ColourChoiceFollowsTheEnvironment) {
  struct Case {
    const char* noColor;
    const char* colorTerm;
    const char* term;
    TerminalColors expected;
  };
  // The first member is true where colour is turned off. COLORTERM picks TrueColor only for
  // "truecolor" or "24bit", and the palette is still chosen when NO_COLOR turns colour off.
  const Case cases[] = {
      {nullptr, nullptr, "xterm-256color", {false, Palette::Ansi16}},
      {nullptr, "truecolor", "xterm-kitty", {false, Palette::TrueColor}},
      {nullptr, "24bit", "tmux-256color", {false, Palette::TrueColor}},
      {nullptr, "yes", "xterm", {false, Palette::Ansi16}},
      {"1", "truecolor", "xterm", {true, Palette::TrueColor}},
      {"", nullptr, "xterm", {false, Palette::Ansi16}},  // an empty NO_COLOR does not count
      {nullptr, nullptr, "dumb", {true, Palette::Ansi16}},
      {nullptr, nullptr, "vt100", {true, Palette::Ansi16}},
      {nullptr, nullptr, "xterm-mono", {true, Palette::Ansi16}},
      {nullptr, nullptr, "linux", {false, Palette::Ansi16}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColors(c.noColor, c.colorTerm, c.term), c.expected)
        << (c.noColor ? c.noColor : "-") << " " << (c.colorTerm ? c.colorTerm : "-") << " "
        << c.term;
  }
}

TEST(Render, SizeNoticeFitsTheTerminal) {
  const std::string wide = SizeNotice(70, 20);
  // The first 17 bytes are SGR reset, clear, home and cursor hide. On a 70-column terminal the
  // notice fits on one line with both sizes.
  EXPECT_EQ(wide.substr(0, 17), "\x1b[0m\x1b[2J\x1b[H\x1b[?25l");
  EXPECT_NE(wide.find("80x25"), std::string::npos);
  EXPECT_NE(wide.find("70x20"), std::string::npos);
  EXPECT_EQ(wide.find("\r\n"), std::string::npos);

  // substr(17) skips that prefix. The loop splits on CR LF, and the last piece runs to the end,
  // because end is npos there.
  const std::string narrow = SizeNotice(20, 10).substr(17);
  std::size_t start = 0;
  int lines = 0;
  for (;;) {
    const std::size_t end = narrow.find("\r\n", start);
    const std::string line = narrow.substr(start, end - start);
    EXPECT_LE(line.size(), 20u) << line;
    EXPECT_FALSE(line.empty());
    ++lines;
    if (end == std::string::npos) break;
    start = end + 2;
  }
  EXPECT_GT(lines, 2);
  const std::string twoRows = SizeNotice(20, 2);
  // find equal to rfind means zero or one CR LF, so two rows hold at most two lines.
  EXPECT_EQ(twoRows.find("\r\n"), twoRows.rfind("\r\n"));  // no more lines than rows
}

TEST(Render, ScreenAsTextKeepsWhatIsShown) {
  Screen s;
  EXPECT_EQ(ScreenAsText(s.cells.data()), "");
  const std::string hello = "Hello";
  for (int i = 0; i < 5; ++i) s.put(0, i, static_cast<uint8_t>(hello[i]), 0x1E);
  s.put(2, 0, 0xC9, 0x07);  // ╔
  s.put(2, 1, 0xCD, 0x07);  // ═
  s.put(2, 4, 'x', 0x07);
  s.put(2, 5, 0xFF, 0x07);  // trailing blanks of any kind go
  s.put(2, 6, 0x00, 0x07);
  // Rows end in "\n" and blank rows after the last text are dropped. Blanks inside a row stay (the
  // two spaces), attributes are ignored, and CP437 bytes come out as UTF-8.
  EXPECT_EQ(ScreenAsText(s.cells.data()), "Hello\n\n\xE2\x95\x94\xE2\x95\x90  x\n");
}

// A model of the terminal: applies the renderer's output to a grid, so that
// long random sequences of frames can be checked cell by cell.
class TerminalModel {
 public:
  // A character and a canonical rendition string, so cells from the model and from Expected
  // compare with ==.
  struct Cell {
    char32_t ch = ' ';
    std::string sgr;  // rendition as a canonical string
    bool operator==(const Cell&) const = default;
  };

  // Understands only CSI sequences, CR, LF and UTF-8 up to three bytes; any other ESC fails an
  // assertion. A CSI ends at its first byte in 0x40..0x7E. ASSERT here only returns from apply, so
  // the caller must check HasFatalFailure.
  void apply(const std::string& out) {
    std::size_t i = 0;
    while (i < out.size()) {
      const auto b = static_cast<unsigned char>(out[i]);
      // Any cursor motion or CR/LF cancels a pending wrap, as on xterm.
      if (b == 0x1b || b == '\r' || b == '\n') wrapPending_ = false;
      if (b == 0x1b) {
        ASSERT_LT(i + 1, out.size());
        ASSERT_EQ(out[i + 1], '[');
        std::size_t j = i + 2;
        while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7E)) ++j;
        ASSERT_LT(j, out.size());
        control(out.substr(i + 2, j - i - 2), out[j]);
        i = j + 1;
      } else if (b == '\r') {
        col_ = 0;
        ++i;
      } else if (b == '\n') {
        ++row_;
        ++i;
      } else {
        // The sequence length comes from the lead byte: below 0x80 one byte, below 0xE0 two,
        // otherwise three. Four-byte forms are not expected here.
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        char32_t cp = n == 1 ? b : (b & (n == 2 ? 0x1F : 0x0F));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (out[i + k] & 0x3F);
        // Printing before any CUP (row_ and col_ start at -1) or with a wrap pending fails, so the
        // renderer must position before it draws and never depend on auto-wrap.
        ASSERT_TRUE(row_ >= 0 && row_ < 25 && col_ >= 0 && col_ < 80 && !wrapPending_)
            << "print at " << row_ << "," << col_;
        grid_[row_ * 80 + col_] = {cp, rendition()};
        // Like xterm, the cursor stays on the last column with a wrap pending.
        if (col_ == 79) {
          wrapPending_ = true;
        } else {
          ++col_;
        }
        i += n;
      }
    }
  }
  const Cell& at(int row, int col) const { return grid_[row * 80 + col]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursorVisible() const { return cursorVisible_; }

 private:
  // Parameters split on ';', and an empty one becomes -1. Other bytes such as '?' or ' ' are
  // dropped, so "?25" yields {25}, while 'h'/'l' compare the raw text.
  void control(const std::string& params, char final) {
    std::vector<int> p;
    std::string cur;
    for (char c : params + ";") {
      if (c == ';') {
        p.push_back(cur.empty() ? -1 : std::stoi(cur));
        cur.clear();
      } else if (c >= '0' && c <= '9') {
        cur += c;
      }
    }
    // A missing first parameter counts as 1: "\x1b[2H" puts the cursor on row 1, column 0
    // (0-based).
    const int n = p[0] < 0 ? 1 : p[0];
    switch (final) {
      case 'H':
        row_ = n - 1;
        col_ = (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
        break;
      case 'C': col_ += n; break;
      case 'D': col_ -= n; break;
      case 'J':
        // Clears the whole grid in the current rendition whatever the parameter; the renderer
        // resets SGR before clearing.
        for (Cell& c : grid_) c = {' ', rendition()};
        break;
      case 'm': sgr(p); break;
      case 'h':
      case 'l':
        if (params == "?25") cursorVisible_ = final == 'h';
        break;
      default: break;  // cursor style
    }
  }
  // A missing parameter counts as 0. 38 and 48 are read as 38;2;r;g;b and skip four more values.
  // Backgrounds are stored as the foreground code (44 is kept as "34"), matching how Expected
  // names both colours with base 30.
  void sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int v = p[i] < 0 ? 0 : p[i];
      if (v == 0) {
        bold_ = underline_ = blink_ = reverse_ = false;
        fg_ = bg_ = "default";
      } else if (v == 1) bold_ = true;
      else if (v == 22) bold_ = false;
      else if (v == 4) underline_ = true;
      else if (v == 24) underline_ = false;
      else if (v == 5) blink_ = true;
      else if (v == 25) blink_ = false;
      else if (v == 7) reverse_ = true;
      else if (v == 27) reverse_ = false;
      else if (v == 39) fg_ = "default";
      else if (v == 49) bg_ = "default";
      else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg_ = std::to_string(v);
      else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg_ = std::to_string(v - 10);
      else if (v == 38 || v == 48) {
        const std::string rgb = std::to_string(p[i + 2]) + "," + std::to_string(p[i + 3]) +
                                "," + std::to_string(p[i + 4]);
        (v == 38 ? fg_ : bg_) = rgb;
        i += 4;
      } else {
        ADD_FAILURE() << "unexpected SGR " << v;
      }
    }
  }
  // Builds fg/bg and then the flags in a fixed order, the same format Expected builds.
  std::string rendition() const {
    return fg_ + "/" + bg_ + (bold_ ? " bold" : "") + (underline_ ? " underline" : "") +
           (blink_ ? " blink" : "") + (reverse_ ? " reverse" : "");
  }

  std::array<Cell, 2000> grid_{};
  int row_ = -1;
  int col_ = -1;
  bool wrapPending_ = false;
  // The cursor starts visible, as a terminal's does, so the renderer must hide it explicitly.
  bool cursorVisible_ = true;
  bool bold_ = false, underline_ = false, blink_ = false, reverse_ = false;
  std::string fg_ = "default", bg_ = "default";
};

// What a cell should look like, worked out apart from the renderer.
TerminalModel::Cell Expected(uint8_t ch, uint8_t attr, Palette palette, bool mono, bool blink) {
  // Maps a CGA colour index to the ANSI colour number: 1 (blue) becomes 4, 4 (red) becomes 1 and 6
  // becomes 3.
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // True-colour value for each of the 16 CGA indices; index 6 is 170,85,0, as in the 0x06
  // TrueColor case.
  static const char* rgb[16] = {"0,0,0",      "0,0,170",     "0,170,0",     "0,170,170",
                                "170,0,0",    "170,0,170",   "170,85,0",    "170,170,170",
                                "85,85,85",   "85,85,255",   "85,255,85",   "85,255,255",
                                "255,85,85",  "255,85,255",  "255,255,85",  "255,255,255"};
  TerminalModel::Cell c;
  // NUL and 255 show as blanks; every other byte goes through CP437.
  c.ch = (ch == 0 || ch == 255) ? U' ' : Cp437ToUnicode(ch);
  if (mono) {
    // Mono hides a cell when foreground and background are both 0, ignoring the intensity and
    // blink bits, so 0x08, 0x80 and 0x88 are hidden.
    const bool hidden = (attr & 0x77) == 0;
    if (hidden) {
      c.ch = ' ';
      c.sgr = "default/default";
      return c;
    }
    c.sgr = "default/default";
    if (attr & 8) c.sgr += " bold";
    // Underline is foreground 1 on a non-reverse cell: 0x01 and 0x09 underline, 0x70 does not.
    if ((attr & 0x77) != 0x70 && (attr & 7) == 1) c.sgr += " underline";
    if (blink && (attr & 0x80)) c.sgr += " blink";
    if ((attr & 0x77) == 0x70) c.sgr += " reverse";
    return c;
  }
  const int fg = attr & 15;
  // With blink on, the high bit is blink and only three background bits remain; otherwise all four
  // give 16 backgrounds.
  const int bg = blink ? (attr >> 4) & 7 : attr >> 4;
  auto name = [&](int color, int base) {
    if (palette == Palette::TrueColor) return std::string(rgb[color]);
    // For 0x1E, foreground 14 gives 90 + ansi[6] = 93 and background 1 gives 30 + 4 = 34.
    return std::to_string((color < 8 ? base : base + 60) + ansi[color & 7]);
  };
  c.sgr = name(fg, 30) + "/" + name(bg, 30);
  if (blink && (attr & 0x80)) c.sgr += " blink";
  return c;
}

TEST(Render, RandomFramesLeaveTheTerminalShowingTheScreen) {
  struct Mode {
    Palette palette;
    bool mono;
    bool blink;
  };
  const Mode modes[] = {{Palette::Ansi16, false, false},
                        {Palette::Ansi16, false, true},
                        {Palette::TrueColor, false, false},
                        {Palette::Ansi16, true, false},
                        {Palette::Ansi16, true, true}};
  // A fixed seed makes a failing frame repeatable.
  std::mt19937 rng(20240611);
  // The attributes cover plain, bright, reverse, hidden in mono, underline, blink or bright
  // background, and changes of background alone.
  const uint8_t attrs[] = {0x07, 0x1E, 0x70, 0x00, 0x01, 0x0F, 0x89, 0xF0, 0x4F, 0x17};
  for (const Mode& m : modes) {
    Screen s;
    ScreenRenderer r(m.palette);
    TerminalModel term;
    for (int frame = 0; frame < 60; ++frame) {
      // Runs of changes, some long, some single cells, some chars outside ASCII.
      const int runs = static_cast<int>(rng() % 12);
      for (int k = 0; k < runs; ++k) {
        int pos = static_cast<int>(rng() % 2000);
        // Every third run is up to 120 cells long and crosses row ends; the others are up to 6.
        const int len = static_cast<int>(rng() % (k % 3 == 0 ? 120 : 6)) + 1;
        const uint8_t attr = attrs[rng() % std::size(attrs)];
        for (int j = 0; j < len && pos < 2000; ++j, ++pos) {
          // A quarter of the characters are random bytes, including NUL, 255 and non-ASCII CP437,
          // to exercise multi-byte output and blanks.
          const auto ch = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 256 : 'a' + rng() % 26);
          s.put(pos / 80, pos % 80, ch, rng() % 5 == 0 ? attrs[rng() % std::size(attrs)] : attr);
        }
      }
      Frame f = s.frame(m.mono, m.blink);
      f.cursorVisible = rng() % 2 == 0;
      f.cursorRow = static_cast<int>(rng() % 25);
      f.cursorColumn = static_cast<int>(rng() % 80);
      // Invalidating halfway checks that a full repaint lands correctly on a terminal that already
      // shows content.
      if (frame == 30) r.invalidate();
      term.apply(r.render(f));
      // Stops the test if apply hit a fatal assertion, since ASSERT inside apply only left that
      // function.
      if (HasFatalFailure()) return;
      ASSERT_EQ(term.cursorVisible(), f.cursorVisible) << "frame " << frame;
      if (f.cursorVisible) {
        ASSERT_EQ(term.row(), f.cursorRow) << "frame " << frame;
        ASSERT_EQ(term.col(), f.cursorColumn) << "frame " << frame;
      }
      // Every cell is checked against Expected from the screen bytes, not against anything the
      // renderer keeps.
      for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
          const uint8_t ch = s.cells[(row * 80 + col) * 2];
          const uint8_t attr = s.cells[(row * 80 + col) * 2 + 1];
          const TerminalModel::Cell want = Expected(ch, attr, m.palette, m.mono, m.blink);
          const TerminalModel::Cell& got = term.at(row, col);
          ASSERT_EQ(got.ch, want.ch) << "frame " << frame << " at " << row << "," << col;
          ASSERT_EQ(got.sgr, want.sgr) << "frame " << frame << " at " << row << "," << col
                                       << " attr " << std::hex << int(attr);
        }
      }
    }
  }
}

}  // namespace
}  // namespace travlex
