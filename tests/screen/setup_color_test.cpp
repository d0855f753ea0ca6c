// "\SETCOLOR": the menu of colour roles, the selector behind each hot letter,
// and the fourteen numbers written back into TRAVLEX.EXE.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/config.h"
#include "config/setup.h"
#include "machine/keys.h"
#include "support/frame_recorder.h"
#include "support/setup_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;
using test::FrameRecorder;
using test::SetupPc;

// Drives the colour setup on a headless PC with scripted keys. It checks the menu of colour roles,
// the selector that each hot letter opens, and the colour string written back into the executable.
// Each test builds a SetupPc and queues keys with press or letter before run. It then reads screen
// cells or the bytes of the installed file. A run that returns false stopped while still waiting
// for a key, so the screen shows that moment; a run that returns true finished. kDelivered holds
// the delivered fourteen two-digit numbers, which the cases compare against to show what changed.
constexpr std::string_view kDelivered = "1408120011140115070815000004";

// Queues every key before the run starts, and the setup takes them in vector order.
void press(SetupPc& t, const std::vector<Key>& keys) {
  for (const Key& k : keys) t.host.press(k);
}

Key letter(char c) { return keys::Char(static_cast<uint8_t>(c)); }

TEST(ColorSetup, MenuOfRolesWithTheirHotLetters) {
  SetupPc t;
  EXPECT_FALSE(t.run(ColorSetup));
  const ColorRoles& c = t.app.colors;
  struct Entry {
    int row;
    const char* text;
    int hot;
  };
  const Entry entries[] = {
      {5, "Main colors", 50},          {6, "maIn hilite colors", 52},    {7, "main inValid colors", 57},
      {8, "Lite bar", 50},             {9, "Help main colors", 50},      {10, "hElp hilite colors", 51},
      {11, "Status line colors", 50},  {12, "Window main colors", 50},   {13, "wiNdow hilite colors", 52},
      {14, "window invaliD colors", 63}, {16, "Quit", 50},
  };
  for (const Entry& e : entries) {
    const int length = static_cast<int>(std::string_view(e.text).size());
    EXPECT_EQ(t.text(e.row, 50, length), e.text);
    for (int col = 50; col < 50 + length; ++col) {
      EXPECT_EQ(t.attr(e.row, col), col == e.hot ? c.ColorBar : c.ColorWindow) << e.text << " " << col;
    }
    EXPECT_EQ(t.text(e.row, 48, 1), "\xB3");
    EXPECT_EQ(t.attr(e.row, 71), c.ColorWindowHilite) << "the window's own colour past the text";
  }
  // The window: frame in window hilite, title in the window colour, shadow to the lower right.
  EXPECT_EQ(t.text(4, 48, 9), "\xDA[ User ]");
  EXPECT_EQ(t.text(4, 72, 1), "\xBF");
  EXPECT_EQ(t.text(17, 48, 1), "\xC0");
  EXPECT_EQ(t.attr(4, 48), c.ColorWindowHilite);
  EXPECT_EQ(t.attr(4, 49), c.ColorWindowHilite);
  EXPECT_EQ(t.attr(4, 50), c.ColorWindow);
  EXPECT_EQ(t.attr(4, 55), c.ColorWindow);
  // Cells right of the frame and below it carry the shadow attribute 0x08. Column 49 of row 18
  // lies outside the shadow and keeps the main colour.
  EXPECT_EQ(t.attr(10, 73), 0x08);
  EXPECT_EQ(t.attr(18, 50), 0x08);
  EXPECT_EQ(t.attr(18, 49), c.ColorMain);
  // The frame of the whole screen in the main colours, the prompt on row 25.
  EXPECT_EQ(t.row(1), std::string(80, ' '));
  EXPECT_EQ(t.attr(1, 1), c.ColorMain);
  EXPECT_EQ(t.attr(24, 80), c.ColorMain);
  std::string status = " Please make the selection from the hilighted letter.";
  status.resize(80, ' ');
  EXPECT_EQ(t.row(25), status);
  EXPECT_EQ(t.attr(25, 1), c.ColorStatus);
  EXPECT_EQ(t.attr(25, 80), c.ColorStatus);
  EXPECT_FALSE(t.pc.blinkEnabled());
}

// Each hot letter, in either case, opens the selector with its title and the
// pair of numbers of its role (the delivered colours).
TEST(ColorSetup, EachHotLetterOpensTheSelectorOnItsPair) {
  struct Case {
    char key;
    const char* title;
    int column;  // of the title
    int foreground, background;
  };
  const Case cases[] = {
      {'m', "Main Colors", 34, 14, 1},          {'I', "Hilited Main Colors", 30, 15, 1},
      {'v', "Invalid Main Colors", 30, 0, 1},   {'L', "Hilited Bar Colors", 31, 14, 8},
      {'h', "Help Colors", 34, 12, 0},          {'E', "Hilited Help Colors", 30, 11, 0},
      {'s', "Statusline Colors", 32, 0, 4},     {'W', "Window Colors", 34, 7, 8},
      {'n', "Hilited Window Colors", 30, 15, 8}, {'D', "Invalid Window Colors", 30, 0, 8},
  };
  for (const Case& c : cases) {
    // A fresh SetupPc is needed for each case, since the single key opens the selector and the
    // script ends inside it.
    SetupPc t;
    t.host.press(letter(c.key));
    EXPECT_FALSE(t.run(ColorSetup)) << c.key;
    const std::string title = c.title;
    EXPECT_EQ(t.text(1, c.column, static_cast<int>(title.size())), title) << c.key;
    // The blank cell before the title pins the title's start column rather than only finding the
    // text somewhere.
    EXPECT_EQ(t.text(1, c.column - 1, 1), " ") << c.key;
    // The selector marks the current pair at row 4 plus the background and column 9 plus four
    // times the foreground. Main Colors, 14 on 1, puts the mark at row 5, column 65.
    EXPECT_EQ(t.text(4 + c.background, 9 + 4 * c.foreground, 5), "\x10" "ABC\x11") << c.key;
  }
}

TEST(ColorSetup, AWindowBackgroundChangesEveryWindowRoleAndOnlyTheColourBytes) {
  SetupPc t(test::BuiltExecutable());
  FrameRecorder frames(t);
  // w opens Window Colors on 7 on 8, Down moves the background to 9 and Enter takes it. q then
  // asks to save and y answers yes.
  press(t, {letter('w'), keys::kDown, keys::kEnter, letter('q'), letter('y')});
  ASSERT_TRUE(t.run(ColorSetup));
  const int32_t position = t.app.cfg.colorStringPosition;
  // Against kDelivered only the ninth number changes, from 08 to 09.
  EXPECT_EQ(t.field(position, 28), "1408120011140115070915000004");
  EXPECT_EQ(t.installed().size(), t.exe.size());
  const auto changed = t.changedOffsets();
  EXPECT_FALSE(changed.empty());
  for (std::size_t at : changed) {
    // position is one-based, so every changed byte must fall inside the 28 bytes starting at
    // offset position - 1.
    EXPECT_GE(at, static_cast<std::size_t>(position - 1));
    EXPECT_LT(at, static_cast<std::size_t>(position - 1 + 28));
  }
  // The rewrite keeps the file's permissions and leaves only the executable in the directory.
  EXPECT_EQ(fs::status(t.zept / "TRAVLEX.EXE").permissions(), fs::perms(0755));
  EXPECT_EQ(std::distance(fs::directory_iterator(t.zept), fs::directory_iterator{}), 1) << "no temporary left";
  // The question on row 13, in the window colours of the start.
  const test::Frame* asked = frames.find("Save changes? 'Y'es or 'N'o", 13, 27);
  ASSERT_NE(asked, nullptr);
  // 0x87 is the delivered window pair, 7 on 8, so the question is drawn in the colours the run
  // started with, not the new background 9.
  EXPECT_EQ(FrameRecorder::attr(*asked, 13, 27), 0x87);
  EXPECT_EQ(FrameRecorder::attr(*asked, 12, 25), 0x8F);
  EXPECT_TRUE(t.clearedWhiteOnBlack());

  // The next start: window, window hilite and window invalid on Light Blue.
  ConfigFields next = t.app.cfg;
  // Reads the rewritten file as the next start would. The one stored background 9 feeds all three
  // window roles, giving 0x97, 0x9F and 0x90, while main stays 0x1E, which is 14 on 1.
  ReadConfiguration(t.scr, next);
  const ColorRoles roles = InitColors(next);
  EXPECT_EQ(roles.ColorWindow, 0x97);
  EXPECT_EQ(roles.ColorWindowHilite, 0x9F);
  EXPECT_EQ(roles.ColorWindowInvalid, 0x90);
  EXPECT_EQ(roles.ColorMain, 0x1E);
}

TEST(ColorSetup, NumbersAreWrittenAsTwoDigitsWithLeadingZeros) {
  SetupPc t;
  // M opens Main Colors, and Home with five Rights leaves foreground 5. h then opens Help Colors,
  // PgUp with nine Downs leaves background 9, Esc asks to save and Y answers.
  press(t, {letter('M'), keys::kHome});
  press(t, std::vector<Key>(5, keys::kRight));
  press(t, {keys::kEnter, letter('h'), keys::kPgUp});
  press(t, std::vector<Key>(9, keys::kDown));
  press(t, {keys::kEnter, keys::kEsc, letter('Y')});
  ASSERT_TRUE(t.run(ColorSetup));
  // The fourth number goes from 00 to 09 and the sixth from 14 to 05. Single digits get a leading
  // zero, so the string stays 28 characters.
  EXPECT_EQ(t.field(t.app.cfg.colorStringPosition, 28), "1408120911050115070815000004");
  EXPECT_EQ(t.app.cfg.ColorString, "1408120911050115070815000004");
}

TEST(ColorSetup, MainInvalidStartsAtBlackEachTimeAndSharesTheMainBackground) {
  {
    SetupPc t;
    // Three Rights from black give foreground 3, and Down moves the main background from 1 to 2.
    // Reopening with V shows where the selector starts.
    press(t, {letter('v'), keys::kRight, keys::kRight, keys::kRight, keys::kDown, keys::kEnter, letter('V')});
    EXPECT_FALSE(t.run(ColorSetup));
    // Row 6 is 4 plus background 2 and column 9 is foreground 0. The foreground was not kept but
    // the shared background was.
    EXPECT_EQ(t.text(6, 9, 5), "\x10" "ABC\x11") << "Black again, on the changed main background";
    EXPECT_EQ(t.text(21, 22, 7), "0/Black");
  }
  SetupPc t;
  press(t, {letter('v'), keys::kRight, keys::kRight, keys::kRight, keys::kDown, keys::kEnter, letter('q'),
            letter('y')});
  ASSERT_TRUE(t.run(ColorSetup));
  // Only the seventh number changes, from 01 to 02. The chosen foreground 3 appears nowhere in the
  // string.
  EXPECT_EQ(t.field(t.app.cfg.colorStringPosition, 28), "1408120011140215070815000004")
      << "only the main background is stored";
}

TEST(ColorSetup, QEscAndEnterLeadToTheSaveQuestion) {
  for (Key k : {letter('Q'), letter('q'), keys::kEsc, keys::kEnter}) {
    SetupPc t;
    t.host.press(k);
    EXPECT_FALSE(t.run(ColorSetup));
    EXPECT_EQ(t.text(13, 27, 27), "Save changes? 'Y'es or 'N'o") << int(k.ascii);
  }
}

TEST(ColorSetup, OtherKeysStayOnTheMenu) {
  SetupPc t;
  // None of these is a hot letter or a leaving key, Alt-m and Down included, and all six are taken
  // from the queue.
  press(t, {letter('x'), letter('1'), keys::F(1), keys::kDown, keys::Alt('m'), letter(' ')});
  EXPECT_FALSE(t.run(ColorSetup));
  EXPECT_EQ(t.host.pendingKeys(), 0u);
  EXPECT_EQ(t.text(5, 50, 11), "Main colors");
  EXPECT_EQ(t.row(13).find("Save changes?"), std::string::npos);
  // A selector draws its title on row 1, so a blank row 1 means none opened.
  EXPECT_EQ(t.row(1), std::string(80, ' ')) << "no selector opened";
  EXPECT_EQ(t.attr(1, 1), t.app.colors.ColorMain);
}

TEST(ColorSetup, TheMenuKeepsItsStartingColoursAfterAChange) {
  SetupPc t;
  // m, PgDn, Home and Enter change the main pair and return to the menu. The menu is redrawn still
  // in 0x1E, the delivered pair.
  press(t, {letter('m'), keys::kPgDn, keys::kHome, keys::kEnter});
  EXPECT_FALSE(t.run(ColorSetup));
  EXPECT_EQ(t.text(5, 50, 11), "Main colors");
  EXPECT_EQ(t.attr(1, 1), t.app.colors.ColorMain);
  EXPECT_EQ(t.attr(1, 1), 0x1E);
}

TEST(ColorSetup, NoToSaveChangesLeavesTheExecutableAsItWas) {
  SetupPc t;
  // s opens Status line and End with Enter picks a new pair. q then asks to save and n declines.
  press(t, {letter('s'), keys::kEnd, keys::kEnter, letter('q'), letter('n')});
  ASSERT_TRUE(t.run(ColorSetup));
  EXPECT_EQ(t.installed(), t.exe);
  EXPECT_EQ(t.app.cfg.ColorString, kDelivered);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
}

TEST(ColorSetup, AColourOutsideTheRangeIsStoredAsChosenFromBlack) {
  SetupPc t;
  // Puts 99 in the first two digits, which the Lite bar selector reads as its foreground; 99 lies
  // outside the range the selector shows.
  t.store(t.app.cfg.colorStringPosition, "99");
  press(t, {letter('l'), keys::kEnter, letter('q'), letter('y')});
  ASSERT_TRUE(t.run(ColorSetup));
  // The selector starts from black, Enter keeps it, and the first number is written as 00.
  EXPECT_EQ(t.field(t.app.cfg.colorStringPosition, 28), "0008120011140115070815000004");
}

TEST(ColorSetup, ReadOnlyExecutableIsLeftAsItWasAndTheScreenSaysSo) {
  SetupPc t;
  // Mode 0555 removes the write bits so the rewrite fails. The notice appears on row 18 and the
  // in-memory string stays as delivered.
  fs::permissions(t.zept / "TRAVLEX.EXE", fs::perms(0555));
  FrameRecorder frames(t);
  press(t, {letter('w'), keys::kDown, keys::kEnter, letter('q'), letter('y')});
  ASSERT_TRUE(t.run(ColorSetup));
  EXPECT_EQ(t.installed(), t.exe);
  EXPECT_EQ(t.app.cfg.ColorString, kDelivered);
  EXPECT_NE(frames.find("Unable to write C:\\ZEPT\\TRAVLEX.EXE: nothing was saved.", 18), nullptr);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
}

}  // namespace
}  // namespace travlex
