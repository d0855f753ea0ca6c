// The relay's view of a program's output: where a write may stop, which
// modes it set, and what the model of its screen holds.
#include <gtest/gtest.h>

#include <vector>

#include "relay/model_feeder.h"
#include "relay/output_tracker.h"
#include "relay/screen_model.h"

namespace travlex {
namespace {

// The longest prefix that leaves nothing half-sent, fed in one piece.
TEST(OutputTracker, SafeBoundaryNeverCutsASequenceOrACharacter) {
  const struct {
    std::string bytes;
    std::size_t safe;
  } cases[] = {
      {"hello", 5},
      {"ab\x1b", 2},
      {"ab\x1b[", 2},
      {"ab\x1b[3", 2},
      {"ab\x1b[31m", 7},
      {"ab\x1b[?1049", 2},
      {"x\x1b]0;title", 1},
      {"x\x1b]0;title\x07y", 12},
      {"x\x1bP1$r\x1b\\", 8},
      {"x\x1b]0;t\x1b", 1},
      {"\xc3", 0},
      {"a\xc3\xa9", 3},
      {"a\xe2\x94", 1},
      {"a\xe2\x94\x80", 4},
      {"a\xf0\x9f\x98", 1},
      {"\x1b(", 0},
      {"\x1b(0q", 4},
      {"\x1b[1;2\x18z", 7},  // CAN abandons the sequence
  };
  for (const auto& c : cases) {
    OutputTracker t;
    EXPECT_EQ(t.feed(c.bytes), c.safe) << testing::PrintToString(c.bytes);
  }
}

TEST(OutputTracker, ASequenceSplitAcrossReadsCompletesInTheNext) {
  OutputTracker t;
  EXPECT_EQ(t.feed("ab\x1b[3"), 2u);
  EXPECT_FALSE(t.atBoundary());
  EXPECT_EQ(t.feed("1mcd"), 4u);
  EXPECT_TRUE(t.atBoundary());
  EXPECT_EQ(t.feed("\xe2"), 0u);
  EXPECT_EQ(t.feed("\x94"), 0u);
  EXPECT_EQ(t.feed("\x80"), 1u);
}

// Streams and the modes they leave; the sequence given back holds the modes
// in the order they last changed.
TEST(OutputTracker, ModesComeBackInTheOrderTheyLastChanged) {
  const struct {
    std::string bytes;
    std::string expected;  // the modes part of modesSequence()
  } cases[] = {
      {"", ""},
      {"\x1b[?1h", "\x1b[?1h"},
      {"\x1b[?1h\x1b[?2004h\x1b[?1l", "\x1b[?2004h\x1b[?1l"},
      {"\x1b[?1000;1006h", "\x1b[?1000h\x1b[?1006h"},
      {"\x1b[?7l\x1b[4h", "\x1b[4h\x1b[?7l"},
      {"\x1b[?1049h\x1b[?25l\x1b[?6h", ""},  // handled with the screen and cursor
      {"\x1b[?1h\x1b" "c", ""},              // a full reset forgets them
  };
  for (const auto& c : cases) {
    OutputTracker t;
    t.feed(c.bytes);
    const std::string seq = t.modesSequence();
    EXPECT_EQ(seq.substr(0, seq.find("\x1b=") == std::string::npos ? seq.find("\x1b>") : seq.find("\x1b=")),
              c.expected)
        << testing::PrintToString(c.bytes);
  }
}

TEST(OutputTracker, FollowsScreenCursorKeypadCharsetsAndKeyboard) {
  OutputTracker t;
  t.feed("\x1b[?1049h\x1b=\x1b(0\x1b)A\x0e\x1b[3;20r\x1b[4 q\x1b[?25l\x1b[?6h\x1b[>5u");
  EXPECT_TRUE(t.alternateScreen());
  EXPECT_TRUE(t.keypadApplication());
  EXPECT_EQ(t.scrollTop(), 3);
  EXPECT_EQ(t.scrollBottom(), 20);
  EXPECT_EQ(t.cursorStyle(), 4);
  EXPECT_FALSE(t.cursorVisible());
  EXPECT_TRUE(t.originMode());
  EXPECT_EQ(t.kittyFlags(), 5);
  const std::string seq = t.modesSequence();
  for (std::string part : {"\x1b=", "\x1b(0", "\x1b)A", "\x0e", "\x1b[4 q", "\x1b[=5;1u"}) {
    EXPECT_NE(seq.find(part), std::string::npos) << testing::PrintToString(part);
  }
  // Leaving the alternate screen: its keyboard flags stay with it.
  t.feed("\x1b[?1049l");
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_EQ(t.kittyFlags(), 0);
  // A soft reset: keypad, charsets and margins back to their defaults.
  t.feed("\x1b[!p");
  EXPECT_FALSE(t.keypadApplication());
  EXPECT_EQ(t.scrollTop(), 0);
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_NE(t.modesSequence().find("\x1b(B\x1b)B"), std::string::npos);
}

TEST(OutputTracker, KittyKeyboardStackPushPopAndSet) {
  const struct {
    std::string bytes;
    int flags;
  } cases[] = {
      {"\x1b[>1u", 1},           {"\x1b[>1u\x1b[>3u", 3},        {"\x1b[>1u\x1b[>3u\x1b[<u", 1},
      {"\x1b[>1u\x1b[<5u", 0},   {"\x1b[=7u", 7},                {"\x1b[=7u\x1b[=2;3u", 5},
      {"\x1b[=1u\x1b[=8;2u", 9}, {"\x1b[?u", 0},
  };
  for (const auto& c : cases) {
    OutputTracker t;
    t.feed(c.bytes);
    EXPECT_EQ(t.kittyFlags(), c.flags) << testing::PrintToString(c.bytes);
  }
}

TEST(ScreenModel, FollowsCursorPenAndTheAlternateScreen) {
  ScreenModel m(25, 80);
  m.feed("\x1b[5;10Hmain\x1b[1;31;44m");
  EXPECT_FALSE(m.alternateScreen());
  EXPECT_EQ(m.cursorRow(), 4);
  EXPECT_EQ(m.cursorColumn(), 13);
  EXPECT_TRUE(m.pen().bold);
  EXPECT_EQ(m.pen().fg, (ModelColor{ModelColor::Kind::Indexed, 1}));
  EXPECT_EQ(m.pen().bg, (ModelColor{ModelColor::Kind::Indexed, 4}));
  EXPECT_EQ(m.text().find("main"), std::string::npos) << "the main screen is the terminal's to keep";

  m.feed("\x1b[?1049h\x1b[H\x1b[0mtop\x1b[3;2H\x1b[38;5;200mX\x1b[48;2;1;2;3mY\x1b[0m\xe2\x94\x80\xe4\xb8\xad!");
  EXPECT_TRUE(m.alternateScreen());
  EXPECT_EQ(m.text().substr(0, 4), "top\n");
  EXPECT_EQ(m.cell(2, 1).chars[0], U'X');
  EXPECT_EQ(m.cell(2, 1).pen.fg, (ModelColor{ModelColor::Kind::Indexed, 200}));
  EXPECT_EQ(m.cell(2, 2).pen.bg, (ModelColor{ModelColor::Kind::Rgb, 0, 1, 2, 3}));
  EXPECT_EQ(m.cell(2, 3).chars[0], 0x2500u);
  EXPECT_EQ(m.cell(2, 4).chars[0], 0x4E2Du);
  EXPECT_EQ(m.cell(2, 4).width, 2);
  EXPECT_EQ(m.cell(2, 5).width, 0);
  EXPECT_EQ(m.cell(2, 6).chars[0], U'!');

  m.feed("\x1b[?1049l");
  EXPECT_FALSE(m.alternateScreen());
  EXPECT_EQ(m.cursorRow(), 4) << "1049 gives back the cursor it saved";
  EXPECT_EQ(m.cursorColumn(), 13);
}

TEST(ScreenModel, ScrollingEraseAndRegionsMoveTheCells) {
  const struct {
    std::string bytes;
    std::string firstRows;  // the first three rows of text()
  } cases[] = {
      {"a\r\nb\r\nc", "a\nb\nc\n"},
      {"a\r\nb\r\nc\x1b[25;1H\n", "b\nc\n\n"},  // a line fed at the bottom scrolls
      {"a\r\nb\r\nc\x1b[1;1H\x1b[L", "\na\nb\n"},
      {"a\r\nb\r\nc\x1b[2;1H\x1b[M", "a\nc\n\n"},
      {"abc\x1b[1;2H\x1b[K", "a\n\n\n"},
      {"abc\x1b[1;2H\x1b[P", "ac\n\n\n"},
      {"abc\x1b[1;1H\x1b[2@", "  abc\n\n\n"},
      {"a\r\nb\r\nc\x1b[2;3r\x1b[3;1H\n", "a\nc\n\n"},
      {"a\r\nb\x1b[2J", "\n\n\n"},
  };
  for (const auto& c : cases) {
    ScreenModel m(25, 80);
    m.feed("\x1b[?1049h" + c.bytes);
    const std::string text = m.text();
    std::size_t end = 0;
    for (int i = 0; i < 3; ++i) end = text.find('\n', end) + 1;
    EXPECT_EQ(text.substr(0, end), c.firstRows) << testing::PrintToString(c.bytes);
  }
}

// Painting the model on a second model gives the same cells.
TEST(ScreenModel, RepaintReproducesTheAlternateScreen) {
  ScreenModel m(10, 30);
  m.feed("\x1b[?1049h\x1b[44m\x1b[2J\x1b[1;1H\x1b[1;33mtitle\x1b[0m\x1b[5;28Hedge\x1b[7;1H\x1b[4;3mu\xe4\xb8\xad\x1b[0m");
  ScreenModel copy(10, 30);
  copy.feed("\x1b[?1049h" + m.repaintSequence());
  EXPECT_EQ(copy.text(), m.text());
  EXPECT_NE(m.text().find("title"), std::string::npos);
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 30; ++c) EXPECT_EQ(copy.cell(r, c).pen, m.cell(r, c).pen) << r << "," << c;
  }
}

// Output no terminal would choke on must not stop the model either.
// A repeat can leave a wide glyph half past the right margin; painted as it
// is, it would wrap on the last row and scroll every other row away.
TEST(ScreenModel, RepaintNeverScrollsForAWideGlyphCutAtTheMargin) {
  ScreenModel m(3, 5);
  m.feed("\x1b[?1049htop\x1b[2;1Hmid\x1b[3;1H\xe4\xb8\xad\x1b[3b");
  ASSERT_EQ(m.cell(2, 4).width, 2);
  ScreenModel copy(3, 5);
  copy.feed("\x1b[?1049h" + m.repaintSequence());
  EXPECT_EQ(copy.text(), "top\nmid\n\xe4\xb8\xad\xe4\xb8\xad\n");
}

TEST(ScreenModel, HostileOutputEndsAndStaysSendable) {
  ScreenModel m(25, 80);
  m.feed("\x1b[?1049h\x1b[b\x1b[3b");  // a repeat with nothing printed before
  m.feed("\x1b[2" + std::string(200, ':') + "1m");  // more sub-parameters than it can hold
  m.feed("\x1b[" + std::string(100, ';') + "H");
  m.feed(std::string("\x1b\x01\x00[?2", 6) + std::string(100, ':') + "h");  // controls inside the escape
  m.feed("\x1b\xa1[48;2;1" + std::string(100, ';') + "2;3mY");  // a stray byte after the escape
  m.feed("\x1b'[?" + std::string(100, ':') + "h");                  // an intermediate before it
  m.feed("\xf9\xa5\xa5\xa5\xa5\xed\xa0\x80");  // a 5-byte form and a surrogate
  for (int c = 0; c < 80; ++c) {
    const uint32_t cp = m.cell(0, c).chars[0];
    EXPECT_TRUE(cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) << c << ": " << cp;
  }
  EXPECT_NE(m.text().find("\xef\xbf\xbd"), std::string::npos) << "shown as the replacement character";
}

// A string sequence full of zeros, ending exactly where the read ended:
// nothing may be read past it.
TEST(ScreenModel, NothingIsReadPastTheBytesFed) {
  const std::string stream("\x1b[\x3f" "1049h\x1b[2\x02\x00\x00\x00t\x1b[\x3f" "1h\x1b=\x1b x\x1b[\x3f\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b" "6369;1006h\x1b[1;3\x1b\x1b\x1b\x1b\x1b\x1b[4\x0d" "8;2;1;2;3mY\x1c[\x3f" "2\x0dh\x1b[\x3f" "20\x18P\x1b[\x3f" "1049h\x1b[22\x02\x00\x00\x00t\x1b]0;t\x07\x1bP1$r\x1b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x5c\x1b[3;\x1br[20\x3f" "6h\x1b[4 q\x1b[L\x1b[M\x1b[P\x1b[2@\x1b[\x3f" "104\x19l", 195);
  const std::vector<char> exact(stream.begin(), stream.end());  // no zero after the end
  ScreenModel m(25, 82);
  m.feed(std::string_view(exact.data(), exact.size()));
  m.feed("\x1b\\\x1b[0m\x1b[?1049h\x1b[Hok");  // still a working model afterwards
  EXPECT_EQ(m.text().substr(0, 2), "ok");
}

// On a one-row screen libvterm asks for moves outside it; they stay outside
// the model's memory.
TEST(ScreenModel, TinyScreenSurvivesMarginsAndScrolling) {
  ScreenModel m(1, 2);
  m.feed(std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x1d\x00\x00*\x00+ \x8f\x8f\x8f\x8f\x8f\x8f\x8f\x8fz\x8f\x8f\x8f\x8f\x8f\x8f\x8f\x8f\x8f\x8f\x8f\x92\x8f\x8f\x8f\x18P\x1b[\x3f" "1049h1\x1b[2\x1b[\x3f" "1h\x1b=\x1b \xf8\x1b[\xc1\xc2\x1b[H\x1b[2J\x1b[1;2l\x1b[>\xb1u\x00\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\x1b(\x3f" "10h\x1b[h\x8f\x8fP\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x18P[1\x1b[\x3f" "1049h\x1b[22\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00" "e 1 \xe2\x94\x80\xe4\xb8" "2;\x00\x00line 1 \xe2" "6h\x1b[4h\x1b[1\x3f" "1$r\x1b[2[>\xb1h[[1\x3f" "6h\x3f" "31 q\x1b[m\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb" "5\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\xbb\x00\x00\x00\x00\x00\x00\x00\x1b[\xc1\xc2\x1b[H\x1b[2J\x1b[1;2l\x1b[>\xb1u\x1b(\x3f" "1049h\x1b[h\x8f\x8fP1$\x00\x00\x00\x00\x00r\x1b[2\x00", 322));
  m.feed("\x1b[0m\x1b[?1049h\x1b[Hok");
  EXPECT_EQ(m.text(), "ok\n");
}

TEST(ScreenModel, PenSequenceFromAPlainPen) {
  ModelPen p;
  EXPECT_EQ(ScreenModel::penSequence(p), "\x1b[0m");
  p.bold = true;
  p.underline = 1;
  p.reverse = true;
  p.fg = {ModelColor::Kind::Indexed, 9};
  p.bg = {ModelColor::Kind::Indexed, 3};
  EXPECT_EQ(ScreenModel::penSequence(p), "\x1b[0;1;4;7;91;43m");
  p = ModelPen{};
  p.fg = {ModelColor::Kind::Rgb, 0, 10, 20, 30};
  p.bg = {ModelColor::Kind::Indexed, 100};
  EXPECT_EQ(ScreenModel::penSequence(p), "\x1b[0;38;2;10;20;30;48;5;100m");
}

TEST(ScreenModel, ResizeKeepsWhatFitsAndDevicesRepliesGoNowhere) {
  ScreenModel m(25, 80);
  m.feed("\x1b[?1049hkeep\x1b[c\x1b[6n");
  m.resize(30, 100);
  EXPECT_EQ(m.rows(), 30);
  EXPECT_EQ(m.text().substr(0, 5), "keep\n");
  m.resize(5, 2);
  EXPECT_EQ(m.text().substr(0, 3), "ke\n");
}

// The model fed on its own thread learns exactly what a model fed in line
// does: every byte, in order, also across a resize and when the queue fills.
TEST(ModelFeeder, SettledModelMatchesOneFedInLine) {
  std::string stream = "\x1b[?1049h\x1b[2J\x1b[H";
  for (int i = 0; i < 4000; ++i) {
    stream += "\x1b[" + std::to_string(31 + i % 7) + "mline " + std::to_string(i) + "\xc3\xa9\r\n";
  }
  stream += "\x1b[5;7Hend\x1b[1m";
  ModelFeeder feeder(25, 80);
  ScreenModel direct(25, 80);
  for (std::size_t at = 0; at < stream.size(); at += 1000) {
    const std::string_view chunk = std::string_view(stream).substr(at, 1000);
    feeder.feed(chunk);
    direct.feed(chunk);
    if (at == 100'000) {
      feeder.resize(30, 90);
      direct.resize(30, 90);
    }
  }
  const ScreenModel& settled = feeder.settled();
  EXPECT_EQ(settled.text(), direct.text());
  EXPECT_EQ(settled.repaintSequence(), direct.repaintSequence());
  EXPECT_EQ(settled.cursorRow(), 4);
  EXPECT_EQ(settled.cursorColumn(), 9);
  EXPECT_TRUE(settled.pen() == direct.pen());
  EXPECT_TRUE(settled.pen().bold);
}

}  // namespace
}  // namespace travlex
