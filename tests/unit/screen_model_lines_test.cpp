// The model leaves out lines of plain or coloured text whose effect later
// lines undo. Whatever it leaves out, it must end exactly as a model that
// learned every line does (fed a line at a time, none can be left out).
#include <gtest/gtest.h>

#include <string>

#include "relay/screen_model.h"

namespace travlex {
namespace {

// Makes `count` lines of the form "prefix N\r\n". With an empty prefix only digits remain, which
// the streams use to put parameter-like digits inside open control sequences.
std::string Lines(int count, const std::string& prefix = "line ") {
  std::string out;
  for (int i = 0; i < count; ++i) out += prefix + std::to_string(i) + "\r\n";
  return out;
}

// Compares cursor, alternate-screen flag, pen, text and every cell. Only `a`'s rows and columns
// are walked, so both models must be built with the same size.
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

// Lines coloured as a listing is, each colour change of a different kind.
std::string ColouredLines(int count) {
  // The eight forms are: bold with blue, a 256-colour foreground, a 24-bit foreground, reverse,
  // underline with a colon subparameter, bold after an empty first parameter, a blue background,
  // and 21.
  static const char* const kColours[] = {"\x1b[01;34m", "\x1b[38;5;208m", "\x1b[38;2;200;120;40m", "\x1b[7m",
                                         "\x1b[4:3m", "\x1b[;1m", "\x1b[44m", "\x1b[21m"};
  std::string out;
  for (int i = 0; i < count; ++i) {
    // A line whose index is a multiple of 3 resets only the foreground, so its other attributes
    // carry into the next lines. Every other line ends in a full reset.
    out += std::string(kColours[i % 8]) + "item " + std::to_string(i) + (i % 3 ? "\x1b[0m" : "\x1b[39m") + " rest\r\n";
  }
  return out;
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
  // Forty bare line endings follow the last glyph, so the glyph that a later "\x1b[2b" repeats
  // lies many lines back.
  for (int i = 0; i < 40; ++i) emptyLines += "\r\n";
  // Each stream targets a way that leaving lines out could change the end state. These include a
  // glyph repeat, a combining mark, scroll regions, insert and origin modes, no autowrap, tiny
  // screens, strings or sequences left open across many line feeds, and a colour change with more
  // parameters than libvterm takes.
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
      {"coloured lines on the main screen, pen left set", 25, 80, ColouredLines(200) + "\x1b[1;35m"},
      {"coloured lines, then the pen given back", 25, 80, ColouredLines(200) + "\x1b" "7\x1b[0m\x1b" "8"},
      {"coloured lines, then the last glyph repeated", 25, 80, ColouredLines(200) + "\x1b[3b"},
      {"coloured lines ending in a colour change", 25, 80, ColouredLines(100) + "\x1b[32m\r\n\x1b[41m\r\n"},
      {"coloured lines on the alternate screen", 25, 80, "\x1b[?1049h" + ColouredLines(200) + "tail"},
      {"coloured lines erased in colour", 25, 80,
       "\x1b[?1049h" + ColouredLines(100) + "\x1b[45m" + Lines(60) + "\x1b[2K\x1b[42m\r\n\r\n"},
      {"coloured lines in a scroll region", 25, 80, "\x1b[?1049h\x1b[5;10r\x1b[10;1H" + ColouredLines(200)},
      {"coloured lines wider than the screen", 25, 80, "\x1b[?1049h" + ColouredLines(50) + Lines(60, std::string(30, 'w') + "\x1b[33m" + std::string(100, 'v') + "\x1b[0m")},
      {"coloured lines inside an open string", 25, 80, "\x1b]0;" + Lines(60) + ColouredLines(100)},
      {"coloured lines inside an open device control string", 25, 80,
       "\x1b[?1049h\x1bP" + Lines(60) + ColouredLines(100) + "\x1b\\x"},
      {"coloured lines inside an open control sequence", 25, 80, "\x1b[?1049h\x1b[" + ColouredLines(100)},
      {"a colour change too long for libvterm", 25, 80,
       Lines(60) + "\x1b[" + std::string(40, ';') + "1m" + Lines(60) + ColouredLines(60)},
  };
  for (const Stream& s : streams) {
    ScreenModel whole(s.rows, s.columns);
    whole.feed(s.bytes);
    ScreenModel lineByLine(s.rows, s.columns);
    // Each feed ends just after a "\n", so the model sees one line per call and has nothing to
    // leave out; its end state is the reference for the whole-stream feed.
    for (std::size_t from = 0; from < s.bytes.size();) {
      const std::size_t nl = s.bytes.find('\n', from);
      // The last piece may lack a line feed and then runs to the end of the bytes.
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
  // Bold yellow on the alternate screen, 300 lines, a reset, then 300 more lines.
  const std::string bytes = "\x1b[?1049h\x1b[1;33m" + Lines(300) + "\x1b[0mend\r\n" + Lines(300, "more ");
  ScreenModel whole(25, 80);
  whole.feed(bytes);
  // The chunk sizes cut reads mid-line and mid-sequence at varying places. Every chunking must end
  // exactly as the single feed does.
  for (std::size_t chunk : {7u, 81u, 1000u, 4095u}) {
    ScreenModel pieces(25, 80);
    for (std::size_t at = 0; at < bytes.size(); at += chunk) pieces.feed(std::string_view(bytes).substr(at, chunk));
    ExpectSameModel(whole, pieces, "chunks of " + std::to_string(chunk));
  }
  // After more than 600 lines that each end in "\r\n" on 25 rows, the cursor rests on the last
  // row, 24 counted from zero.
  EXPECT_EQ(whole.cursorRow(), 24);
  EXPECT_NE(whole.text().find("more 299"), std::string::npos);
}

// Coloured lines cut anywhere, also inside a colour change: the pen and the
// cells end as they do when the whole is learned at once.
TEST(ScreenModelLines, ColouredReadsOfAnySizeEndTheSame) {
  // The stream ends with bold, underline and indexed colour 99 left set, and the pen below is
  // compared with exactly that.
  const std::string bytes = ColouredLines(300) + "\x1b[?1049h" + ColouredLines(300) + "\x1b[1;4;38;5;99m";
  ScreenModel whole(25, 80);
  whole.feed(bytes);
  for (std::size_t chunk : {5u, 168u, 4095u}) {
    ScreenModel pieces(25, 80);
    for (std::size_t at = 0; at < bytes.size(); at += chunk) pieces.feed(std::string_view(bytes).substr(at, chunk));
    ExpectSameModel(whole, pieces, "chunks of " + std::to_string(chunk));
  }
  ModelPen pen;
  pen.bold = true;
  pen.underline = 1;
  pen.fg = {ModelColor::Kind::Indexed, 99};
  EXPECT_TRUE(whole.pen() == pen);
  EXPECT_EQ(whole.cell(24, 0).chars[0], 0u);  // the cursor's row, after the last line feed
  EXPECT_EQ(whole.cell(23, 0).chars[0], static_cast<uint32_t>('i'));
  EXPECT_TRUE(whole.cell(23, 0).pen.reverse);  // line 299 begins "\x1b[7m" after a reset
  EXPECT_EQ(whole.cell(23, 0).pen.fg.kind, ModelColor::Kind::Default);
  const ModelColor rgb{ModelColor::Kind::Rgb, 0, 200, 120, 40};  // line 298: "\x1b[38;2;200;120;40m"
  EXPECT_TRUE(whole.cell(22, 0).pen.fg == rgb);
}

}  // namespace
}  // namespace travlex
