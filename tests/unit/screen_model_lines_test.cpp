// The model leaves out lines of plain text whose effect later lines undo.
// Whatever it leaves out, it must end exactly as a model that learned every
// line does (fed a line at a time, none can be left out).
#include <gtest/gtest.h>

#include <string>

#include "relay/screen_model.h"

namespace travlex {
namespace {

std::string Lines(int count, const std::string& prefix = "line ") {
  std::string out;
  for (int i = 0; i < count; ++i) out += prefix + std::to_string(i) + "\r\n";
  return out;
}

void ExpectSameModel(const ScreenModel& a, const ScreenModel& b, const std::string& name) {
  EXPECT_EQ(a.cursorRow(), b.cursorRow()) << name;
  EXPECT_EQ(a.cursorColumn(), b.cursorColumn()) << name;
  EXPECT_EQ(a.alternateScreen(), b.alternateScreen()) << name;
  EXPECT_TRUE(a.pen() == b.pen()) << name;
  EXPECT_EQ(a.text(), b.text()) << name;
  for (int r = 0; r < a.rows(); ++r) {
    for (int c = 0; c < a.columns(); ++c) {
      EXPECT_TRUE(a.cell(r, c) == b.cell(r, c)) << name << " cell " << r << "," << c;
    }
  }
}

struct Stream {
  const char* name;
  int rows, columns;
  std::string bytes;
};

TEST(ScreenModelLines, EndsAsAModelThatLearnedEveryLine) {
  const std::string many = Lines(200);
  const std::string longLines = Lines(120, std::string(130, 'w'));
  std::string emptyLines;
  for (int i = 0; i < 40; ++i) emptyLines += "\r\n";
  const Stream streams[] = {
      {"main screen, then the last glyph repeated", 25, 80, many + "\x1b[3b"},
      {"main screen, then the last glyph repeated on the alternate", 25, 80, many + "\x1b[?1049h\x1b[3b"},
      {"main screen, then a combining mark", 25, 80, many + "\xcc\x81x"},
      {"main screen, empty lines after the last glyph", 25, 80, many + emptyLines + "\x1b[?1049h\x1b[2b"},
      {"alternate screen scrolling", 25, 80, "\x1b[?1049h\x1b[44m" + many + "tail"},
      {"alternate screen, scroll region", 25, 80,
       "\x1b[?1049h\x1b[1;1Htop\x1b[25;1Hbottom\x1b[5;10r\x1b[10;1H" + many},
      {"alternate screen, cursor below the region", 25, 80,
       "\x1b[?1049h\x1b[1;10r\x1b[25;1H" + Lines(60, "a fairly long line of text ") + Lines(60, "x")},
      {"alternate screen, lines wider than the screen", 25, 80, "\x1b[?1049h" + longLines},
      {"alternate screen, insert mode", 25, 80, "\x1b[?1049h\x1b[4h" + many},
      {"alternate screen, no autowrap", 25, 80, "\x1b[?1049h\x1b[?7l" + longLines},
      {"control sequence left open over the lines", 25, 80,
       "\x1b[?1049h\x1b[" + Lines(100, "1;") + "mafter"},
      {"parameter digits over the lines", 25, 80, "\x1b[25;1H\x1b[" + std::string(60, '\n') + Lines(60, "") + "1C"},
      {"parameter digits over the lines at the foot", 25, 80, "\x1b[25;1H\x1b[" + Lines(60, "") + "C"},
      {"string left open over the lines", 25, 80, "\x1b[?1049h\x1b]0;" + many + "\x07" "after"},
      {"escape before the lines", 25, 80, "\x1b[?1049h\x1b" + many},
      {"a sequence ended by a line that moves the cursor up", 9, 46, "\x1b([\r\nAy\r\n\r\n\r\n"},
      {"one-row screen", 1, 10, "\x1b[?1049h" + many},
      {"two-column screen", 5, 2, many + "\x1b[?1049h" + many},
      {"origin mode with a region", 25, 80, "\x1b[?1049h\x1b[3;7r\x1b[?6h" + many + "\x1b[2;2Hx"},
  };
  for (const Stream& s : streams) {
    ScreenModel whole(s.rows, s.columns);
    whole.feed(s.bytes);
    ScreenModel lineByLine(s.rows, s.columns);
    for (std::size_t from = 0; from < s.bytes.size();) {
      const std::size_t nl = s.bytes.find('\n', from);
      const std::size_t to = nl == std::string::npos ? s.bytes.size() : nl + 1;
      lineByLine.feed(std::string_view(s.bytes).substr(from, to - from));
      from = to;
    }
    ExpectSameModel(whole, lineByLine, s.name);
  }
}

// Lines learned in reads of any size: the state carried from one read to
// the next (the cursor fixed at the foot of the screen) is kept honestly.
TEST(ScreenModelLines, ReadsOfAnySizeEndTheSame) {
  const std::string bytes = "\x1b[?1049h\x1b[1;33m" + Lines(300) + "\x1b[0mend\r\n" + Lines(300, "more ");
  ScreenModel whole(25, 80);
  whole.feed(bytes);
  for (std::size_t chunk : {7u, 81u, 1000u, 4095u}) {
    ScreenModel pieces(25, 80);
    for (std::size_t at = 0; at < bytes.size(); at += chunk) pieces.feed(std::string_view(bytes).substr(at, chunk));
    ExpectSameModel(whole, pieces, "chunks of " + std::to_string(chunk));
  }
  EXPECT_EQ(whole.cursorRow(), 24);
  EXPECT_NE(whole.text().find("more 299"), std::string::npos);
}

}  // namespace
}  // namespace travlex
