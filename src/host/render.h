// Turns the PC's text screen into terminal output: only what differs from what
// the terminal already shows, with as few cursor moves and SGR changes as the
// cells allow. Pure: cells in, bytes out, so it is tested without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/machine.h"

namespace travlex {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

enum class Palette : uint8_t {
  TrueColor,  // the exact VGA colours as 24-bit SGR
  Ansi16,     // the terminal's own sixteen colours
};

// How the terminal shows colour: `mono` makes the machine an MDA.
struct TerminalColors {
  bool mono = false;
  Palette palette = Palette::Ansi16;
  bool operator==(const TerminalColors&) const = default;
};

// From NO_COLOR, COLORTERM and TERM (each may be null).
TerminalColors ChooseColors(const char* noColor, const char* colorTerm, const char* term);

// One frame of the PC's screen as the renderer needs it.
struct Frame {
  const uint8_t* cells = nullptr;  // 80x25 character/attribute pairs
  bool mono = false;               // attributes as an MDA shows them
  bool blink = false;              // attribute bit 7 blinks instead of brightening
  bool cursorVisible = false;
  int cursorRow = 0;  // 0-based
  int cursorColumn = 0;
  bool blockCursor = false;  // tall (insert) cursor instead of an underline
};

// Page 0, cursor and video state of the machine.
Frame FrameOf(const Machine& pc);

class ScreenRenderer {
 public:
  explicit ScreenRenderer(Palette palette) : palette_(palette) {}

  // The bytes that bring the terminal from what it shows to `frame`.
  std::string render(const Frame& frame);

  // What the terminal shows is unknown (first frame, resize, another program
  // had the terminal): the next render clears it and paints every cell.
  void invalidate();

 private:
  void paintCell(int index, uint16_t style, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void setPen(uint16_t style, std::string& out);
  void finishCursor(const Frame& frame, std::string& out);
  void updateStyles(const Frame& frame);

  Palette palette_;
  bool known_ = false;  // shown_ and the modes below describe the terminal
  std::array<uint16_t, kScreenRows * kScreenColumns> shown_{};  // char | attr << 8
  bool shownMono_ = false;
  bool shownBlink_ = false;
  // Cell styles for the current mono/blink combination, by attribute.
  std::array<uint16_t, 256> styles_{};
  bool stylesMono_ = false;
  bool stylesBlink_ = false;
  bool stylesReady_ = false;
  int pen_ = -1;  // SGR state as a style, -1 unknown
  int row_ = -1;  // terminal cursor, -1 unknown
  int column_ = -1;
  int cursorShown_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorShape_ = -1;  // DECSCUSR value last sent
};

// What a terminal smaller than the PC's screen shows instead of it.
std::string SizeNotice(int columns, int rows);

// The screen as plain UTF-8 lines (trailing blanks and empty rows dropped),
// for leaving it visible on the normal screen.
std::string ScreenAsText(const uint8_t* cells);

// The same lines in the screen's colours (or, for an MDA, its attributes):
// each row ends after its last cell that shows something (a glyph, or a
// background other than black) with the colours reset, so the lines stand
// on a terminal of any default colours.
std::string ScreenAsColoredText(const Frame& frame, Palette palette);

}  // namespace travlex
