// The screen left on the normal terminal: its texts in their colours.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/render.h"

namespace travlex {
namespace {

// Character and attribute byte pairs for the whole screen, every cell starting as a space with
// attribute 0x07.
struct Cells {
  std::array<uint8_t, kScreenRows * kScreenColumns * 2> bytes{};
  Cells() {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      bytes[i] = ' ';
      bytes[i + 1] = 0x07;
    }
  }
  void put(int row, int column, std::string_view text, uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Row and column are 1-based. Each character goes to pair index (row-1) * kScreenColumns +
      // column-1 + i, doubled for the pair layout.
      const std::size_t at = (static_cast<std::size_t>(row - 1) * kScreenColumns + column - 1 + i) * 2;
      bytes[at] = static_cast<uint8_t>(text[i]);
      bytes[at + 1] = attr;
    }
  }
  // The frame points into this object's bytes, so it must not be used after the Cells is gone.
  Frame frame(bool mono = false) const {
    Frame f;
    f.cells = bytes.data();
    f.mono = mono;
    return f;
  }
};

TEST(ScreenAsColoredText, EachRowInItsColoursEndedWithAReset) {
  struct Case {
    std::string_view name;
    std::vector<std::tuple<int, int, std::string_view, uint8_t>> puts;
    bool mono;
    Palette palette;
    std::string expected;
  };
  // The expected strings show the rules. Trailing default blanks end a row early, but coloured
  // blanks count. Empty rows above text stay as bare newlines while empty rows below are dropped,
  // and every row with text ends with a reset.
  const Case cases[] = {
      {"the directory error",
       {{1, 1, " ERROR:", 0x0F}, {1, 9, "Run me here", 0x07}, {2, 1, " X.", 0x07}},
       false,
       Palette::Ansi16,
       "\x1b[0;97;40m ERROR:\x1b[0;37;40m Run me here\x1b[0m\n\x1b[0;37;40m X.\x1b[0m\n"},
      {"exact colours", {{1, 1, "A", 0x1E}}, false, Palette::TrueColor,
       "\x1b[0;38;2;255;255;85;48;2;0;0;170mA\x1b[0m\n"},
      {"a coloured background counts to its last cell, empty rows above stay",
       {{3, 1, "hi", 0x1E}, {3, 3, "   ", 0x10}},
       false,
       Palette::Ansi16,
       "\n\n\x1b[0;93;44mhi\x1b[0;30;44m   \x1b[0m\n"},
      {"blinking attribute bit brightens the background when blinking is off",
       {{1, 1, "b", 0x9F}}, false, Palette::Ansi16, "\x1b[0;97;104mb\x1b[0m\n"},
      {"an MDA's reverse, underline and invisible",
       {{1, 1, "r", 0x70}, {1, 2, "u", 0x01}, {1, 3, "h", 0x00}, {1, 4, "B", 0x0F}},
       true,
       Palette::Ansi16,
       "\x1b[0;7mr\x1b[0;4mu\x1b[0m \x1b[0;1mB\x1b[0m\n"},
      {"a blank screen leaves nothing", {}, false, Palette::Ansi16, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cells cells;
    for (const auto& [row, column, text, attr] : c.puts) cells.put(row, column, text, attr);
    EXPECT_EQ(ScreenAsColoredText(cells.frame(c.mono), c.palette), c.expected);
  }
}

TEST(ScreenAsColoredText, ShowsTheSameTextAsThePlainForm) {
  Cells cells;
  cells.put(1, 1, " ERROR:", 0x0F);
  cells.put(25, 1, "\x10 last row \x11", 0x1E);
  std::string coloured = ScreenAsColoredText(cells.frame(), Palette::Ansi16);
  std::string plain;
  // Skips each escape up to its 'm', leaving only characters and newlines, which must equal
  // ScreenAsText for the same cells.
  for (std::size_t i = 0; i < coloured.size(); ++i) {
    if (coloured[i] == '\x1b') {
      i = coloured.find('m', i);
      continue;
    }
    plain += coloured[i];
  }
  EXPECT_EQ(plain, ScreenAsText(cells.bytes.data()));
}

}  // namespace
}  // namespace travlex
