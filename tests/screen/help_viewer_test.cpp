#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/help.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

constexpr uint8_t kStatus = 0x70;
constexpr uint8_t kHelp = 0x1C;    // light red on blue
constexpr uint8_t kHilite = 0x1B;  // light cyan on blue
constexpr int kTitleColor = 14;    // yellow on the frame's blue
constexpr uint8_t kTitleAttr = 0x1E;
constexpr uint8_t kShadow = 0x08;
constexpr char kFile[] = "C:\\ZEPT\\TRAVLEX.HLP";

// Keeps the screen seen at each timed wait (the viewer's notices).
class WatchingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void idle(Machine& pc, std::optional<uint32_t> untilTick) override {
    if (untilTick) waits.push_back({ticks(), *untilTick, ScreenDump(pc), ScreenAttrs(pc, 20)});
    HeadlessHost::idle(pc, untilTick);
  }
  struct Wait {
    uint32_t from, until;
    std::string screen, row20Attrs;
  };
  std::vector<Wait> waits;
};

std::string TwentyLineTopic() {
  std::string file = "Never shown\r\n^Other\r\nother\r\n^Twenty\r\n";
  for (int i = 1; i <= 20; ++i) file += "Line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return file + "^Empty\r\n^Last\r\nlast\r\n";
}

// A line as the list shows it: the bar's blank, the item's blank, the text.
std::string Shown(std::string_view text) {
  std::string row = "  " + std::string(text);
  row.resize(64, ' ');
  return row;
}

struct HelpViewerTest : ::testing::Test {
  test::TestPc t;
  WatchingHost host{t.pc};  // takes over the machine from the plain host

  HelpViewerTest() {
    // Every cell different, so that a restore must be exact.
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        WriteAt(t.scr, std::string(1, static_cast<char>('!' + (r * 3 + c) % 90)), r, c,
                static_cast<uint8_t>((r * 80 + c) % 251 + 1));
      }
    }
  }

  std::string Dump() const { return ScreenDump(t.pc) + '\n' + AllAttrs(); }
  std::string AllAttrs() const {
    std::string out;
    for (int r = 1; r <= 25; ++r) out += ScreenAttrs(t.pc, r) + '\n';
    return out;
  }
  // Runs the viewer; a script that runs out leaves the list on the screen.
  bool View(std::string_view topic) {
    try {
      HelpViewer(t.scr, kStatus, kHelp, kHilite, kTitleColor, kHelpTitle, topic, kFile);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  uint8_t Ch(int r, int c) const { return CharAt(t.scr, r, c); }
};

TEST_F(HelpViewerTest, ListBoxStandsAtItsPlaceInTheHelpColours) {
  t.writeFile("TRAVLEX.HLP", TwentyLineTopic());
  const std::string under = ScreenText(t.pc, 20);
  ASSERT_FALSE(View("twenty"));

  // Frame: rows 4 and 19, columns 7 and 73, with the title on the top border.
  EXPECT_EQ(Ch(4, 7), 218);
  EXPECT_EQ(t.text(4, 8, 20), "[ Zept Report Help ]");
  EXPECT_EQ(Ch(4, 28), 196);
  EXPECT_EQ(Ch(4, 72), 196);
  EXPECT_EQ(Ch(4, 73), 191);
  EXPECT_EQ(t.attr(4, 8), kHelp);
  for (int c = 9; c <= 26; ++c) EXPECT_EQ(t.attr(4, c), kTitleAttr) << c;
  EXPECT_EQ(t.attr(4, 27), kHelp);
  EXPECT_EQ(Ch(19, 7), 192);
  EXPECT_EQ(Ch(19, 40), 196);
  EXPECT_EQ(Ch(19, 73), 217);
  for (int r = 5; r <= 18; ++r) {
    EXPECT_EQ(Ch(r, 7), 179) << r;
    EXPECT_EQ(t.attr(r, 7), kHelp) << r;
  }

  // The first 14 lines, the first one highlighted; column 72 stays blank.
  EXPECT_EQ(t.text(5, 8, 64), Shown("Line 01"));
  for (int c = 8; c <= 71; ++c) EXPECT_EQ(t.attr(5, c), kHilite) << c;
  for (int r = 6; r <= 18; ++r) {
    const std::string n = (r - 4 < 10 ? "0" : "") + std::to_string(r - 4);
    EXPECT_EQ(t.text(r, 8, 64), Shown("Line " + n)) << r;
    EXPECT_EQ(t.attr(r, 8), kHelp) << r;
    EXPECT_EQ(t.attr(r, 71), kHelp) << r;
  }
  EXPECT_EQ(t.text(5, 72, 1), " ");

  // Scroll bar on the right border, thumb at the top.
  EXPECT_EQ(Ch(5, 73), 24);
  EXPECT_EQ(Ch(18, 73), 25);
  EXPECT_EQ(t.attr(6, 73), kHilite);
  for (int r = 7; r <= 17; ++r) {
    EXPECT_EQ(Ch(r, 73), 176) << r;
    EXPECT_EQ(t.attr(r, 73), kHelp) << r;
  }

  // Shadow to the lower right darkens the cells and keeps their characters.
  for (int r = 5; r <= 20; ++r) {
    EXPECT_EQ(t.attr(r, 74), kShadow) << r;
    EXPECT_EQ(t.attr(r, 75), kShadow) << r;
  }
  for (int c = 9; c <= 74; ++c) EXPECT_EQ(t.attr(20, c), kShadow) << c;
  EXPECT_EQ(ScreenText(t.pc, 20), under);
  EXPECT_NE(t.attr(20, 8), kShadow);

  // The status line is blanked while the help is shown.
  EXPECT_EQ(t.row(25), std::string(80, ' '));
  std::string statusAttrs;
  for (int c = 1; c <= 80; ++c) statusAttrs += "70";
  EXPECT_EQ(ScreenAttrs(t.pc, 25), statusAttrs);
}

TEST_F(HelpViewerTest, EndShowsTheLastFourteenLines) {
  t.writeFile("TRAVLEX.HLP", TwentyLineTopic());
  host.press(keys::kEnd);
  ASSERT_FALSE(View("Twenty"));
  EXPECT_EQ(t.text(5, 8, 64), Shown("Line 07"));
  EXPECT_EQ(t.text(17, 8, 64), Shown("Line 19"));
  EXPECT_EQ(t.text(18, 8, 64), Shown("Line 20"));
  EXPECT_EQ(t.attr(18, 10), kHilite);
  EXPECT_EQ(t.attr(17, 10), kHelp);
  EXPECT_EQ(t.attr(17, 73), kHilite);  // thumb: 5 + 1 + 11 * 20 / 20
  EXPECT_EQ(t.attr(6, 73), kHelp);
}

TEST_F(HelpViewerTest, ClosingTheListRestoresTheScreenExactly) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"Esc", {keys::kEsc}},
      {"End, then Esc", {keys::kEnd, keys::kEsc}},
      {"Down, then Enter", {keys::kDown, keys::kEnter}},
  };
  t.writeFile("TRAVLEX.HLP", TwentyLineTopic());
  const std::string before = Dump();
  for (const Case& c : cases) {
    for (Key k : c.keys) host.press(k);
    ASSERT_TRUE(View("Twenty")) << c.name;
    EXPECT_EQ(Dump(), before) << c.name;
    EXPECT_EQ(host.pendingKeys(), 0u) << c.name;
  }
}

TEST_F(HelpViewerTest, FailuresShowATimedNoticeAndLeaveTheScreen) {
  struct Case {
    const char* name;
    bool writeFile;
    std::string topic;
    std::string message;
    int column;
  };
  const Case cases[] = {
      {"missing file", false, "Twenty", "ERROR: Help Missing.", 30},
      {"unknown topic", true, "Nowhere", "ERROR: Topic not found.", 29},
      {"prefix of a topic", true, "Twent", "ERROR: Topic not found.", 29},
  };
  host.press(keys::kEsc);  // must stay unread
  for (const Case& c : cases) {
    if (c.writeFile) t.writeFile("TRAVLEX.HLP", TwentyLineTopic());
    const std::string before = Dump();
    host.waits.clear();

    ASSERT_TRUE(View(c.topic)) << c.name;

    ASSERT_EQ(host.waits.size(), 1u) << c.name;
    const WatchingHost::Wait& w = host.waits[0];
    EXPECT_EQ(w.until - w.from, 27u) << c.name;
    const std::string row20 = w.screen.substr(19 * 81, 80);
    EXPECT_EQ(row20.substr(c.column - 1, c.message.size()), c.message) << c.name;
    EXPECT_EQ(static_cast<uint8_t>(row20[c.column - 3]), 179) << c.name;
    const std::string attr = w.row20Attrs.substr((c.column - 1) * 2, 2);
    EXPECT_EQ(attr, "70") << c.name;
    EXPECT_EQ(w.row20Attrs.substr((c.column - 3) * 2, 2), "70") << c.name;
    EXPECT_EQ(Dump(), before) << c.name;
    EXPECT_EQ(host.pendingKeys(), 1u) << c.name;
    host.waits.clear();
    std::filesystem::remove(t.zept / "TRAVLEX.HLP");
  }
}

TEST_F(HelpViewerTest, NothingIsShownForAnEmptyNameOrATopicWithoutLines) {
  t.writeFile("TRAVLEX.HLP", TwentyLineTopic());
  const std::string before = Dump();
  host.press(keys::kEsc);  // must stay unread
  for (std::string_view topic : {"", "   ", "Empty"}) {
    ASSERT_TRUE(View(topic)) << topic;
    EXPECT_EQ(Dump(), before) << topic;
    EXPECT_TRUE(host.waits.empty()) << topic;
    EXPECT_EQ(host.pendingKeys(), 1u) << topic;
    host.waits.clear();
  }
}

TEST_F(HelpViewerTest, ShowHelpReadsTheDataDirectoryInTheHelpColours) {
  t.writeFile("TRAVLEX.HLP", TwentyLineTopic());
  t.app.colors.ColorStatus = 0x4F;
  t.app.colors.ColorHelp = 0x2C;
  t.app.colors.ColorHelpHilite = 0x2E;
  t.app.cfg.colorNumber[5] = 11;
  ChangeDir(t.scr, "\\");  // the file is named by its full path
  try {
    ShowHelp(t.app, "last");
    FAIL() << "the list should wait for a key";
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(t.text(5, 8, 64), Shown("last"));
  EXPECT_EQ(t.attr(5, 8), 0x2E);
  EXPECT_EQ(t.attr(7, 7), 0x2C);
  EXPECT_EQ(t.text(4, 8, 20), "[ Zept Report Help ]");
  EXPECT_EQ(t.attr(4, 9), 0x2B);  // colour 11 on the frame's green
  EXPECT_EQ(t.attr(25, 1), 0x4F);
  EXPECT_EQ(t.attr(25, 80), 0x4F);
}

}  // namespace
}  // namespace travlex
