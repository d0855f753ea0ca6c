// "\SETHOTKEY": nine hotkeys on the main frame, F1-F9 to choose, the code
// written in place into TRAVLEX.EXE.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/hotkey_names.h"
#include "config/setup.h"
#include "machine/keys.h"
#include "support/frame_recorder.h"
#include "support/setup_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;
using test::FrameRecorder;
using test::SetupPc;

// Drives the hotkey setup on a headless PC: a menu of nine rows for F1 to F9, a function key
// choosing one, two yes/no questions, and then the six-character code written into the executable.
// Tests queue keys, including answers typed by this helper, before run, then read the marked row
// or the stored field. The marked row follows the code stored in the executable, or the code read
// at start-up when the executable is missing.
void answer(SetupPc& t, const std::string& answers) {
  for (char c : answers) t.host.press(keys::Char(static_cast<uint8_t>(c)));
}

// The row of the menu marked in the bar colour, 0 when none.
int markedRow(const SetupPc& t) {
  // Scans rows 5 to 13 and keeps the last row in the bar colour at both column 25 and column 58.
  // It returns 0 when no row matches.
  int marked = 0;
  for (int row = 5; row <= 13; ++row) {
    if (t.attr(row, 25) == t.app.colors.ColorBar && t.attr(row, 58) == t.app.colors.ColorBar) marked = row;
  }
  return marked;
}

TEST(HotkeySetup, FreshExecutableListsTheNineHotkeysWithF1Marked) {
  SetupPc t;
  EXPECT_FALSE(t.run(HotkeySetup));
  const ColorRoles& c = t.app.colors;
  for (int i = 0; i < 9; ++i) {
    const int row = 5 + i;
    EXPECT_EQ(t.text(row, 23, 36), kHotkeyChoices[static_cast<std::size_t>(i)].menuText) << row;
    // Columns 23 and 24 are in the bar colour on every row. The text from column 25 is in the bar
    // colour only on the marked row, which is row 5 for F1 here.
    EXPECT_EQ(t.attr(row, 23), c.ColorBar) << row;
    EXPECT_EQ(t.attr(row, 24), c.ColorBar) << row;
    const uint8_t text = row == 5 ? c.ColorBar : c.ColorMain;
    EXPECT_EQ(t.attr(row, 25), text) << row;
    EXPECT_EQ(t.attr(row, 58), text) << row;
    EXPECT_EQ(t.attr(row, 59), c.ColorMain) << row;
    EXPECT_EQ(t.attr(row, 22), c.ColorMain) << row;
  }
  EXPECT_EQ(t.text(5, 23, 36), "F1  - Both SHIFT keys and SPACE BAR ");
  EXPECT_EQ(t.text(13, 23, 36), "F9  - Right SHIFT key and CTRL key  ");
  std::string status = " Select the default hotkey for the TRAVLEX resident operation.";
  status.resize(80, ' ');
  EXPECT_EQ(t.row(25), status);
  EXPECT_EQ(t.attr(25, 1), c.ColorStatus);
  EXPECT_EQ(t.attr(25, 80), c.ColorStatus);
  EXPECT_EQ(t.row(14), std::string(80, ' '));
  EXPECT_EQ(t.attr(14, 23), c.ColorMain);
}

TEST(HotkeySetup, TheStoredCodeIsMarkedAndAnUnknownCodeMarksNothing) {
  struct Case {
    const char* stored;
    int row;
  };
  // Row 5 is F1, so 002057 marks F4 on row 8, 005000 marks F9 and 011000 marks F2. 008035 marks no
  // row, and X1X1X1 falls on the first row.
  const Case cases[] = {{"002057", 8}, {"005000", 13}, {"011000", 6}, {"008035", 0}, {"X1X1X1", 5}};
  for (const Case& c : cases) {
    SetupPc t;
    t.store(t.app.cfg.hotkeyPosition, c.stored);
    EXPECT_FALSE(t.run(HotkeySetup));
    EXPECT_EQ(markedRow(t), c.row) << c.stored;
  }
}

TEST(HotkeySetup, EachFunctionKeyStoresItsCode) {
  for (int n = 1; n <= 9; ++n) {
    SetupPc t;
    t.host.press(keys::F(n));
    answer(t, "yy");
    ASSERT_TRUE(t.run(HotkeySetup)) << n;
    // Fn picks the choice at index n - 1, and after yy its code is written as six characters.
    EXPECT_EQ(t.field(t.app.cfg.hotkeyPosition, 6), kHotkeyChoices[static_cast<std::size_t>(n - 1)].code) << n;
  }
}

TEST(HotkeySetup, F4YesYesChangesOnlyTheHotkeyBytesOfTheBuiltExecutable) {
  SetupPc t(test::BuiltExecutable());
  FrameRecorder frames(t);
  t.host.press(keys::F(4));
  answer(t, "YY");
  ASSERT_TRUE(t.run(HotkeySetup));
  const int32_t position = t.app.cfg.hotkeyPosition;
  EXPECT_EQ(t.field(position, 6), "002057");
  EXPECT_EQ(t.installed().size(), t.exe.size());
  const auto changed = t.changedOffsets();
  EXPECT_FALSE(changed.empty());
  for (std::size_t at : changed) {
    // Only bytes inside the six from the one-based position may differ.
    EXPECT_GE(at, static_cast<std::size_t>(position - 1));
    EXPECT_LT(at, static_cast<std::size_t>(position - 1 + 6));
  }
  EXPECT_EQ(fs::status(t.zept / "TRAVLEX.EXE").permissions(), fs::perms(0755));
  EXPECT_EQ(std::distance(fs::directory_iterator(t.zept), fs::directory_iterator{}), 1) << "no temporary left";
  EXPECT_NE(frames.find("Is this correct? 'Y'es or 'N'o", 18, 25), nullptr);
  EXPECT_NE(frames.find("Save this entry? 'Y'es or 'N'o", 18, 25), nullptr);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
  // What the resident installation will name at the next start.
  ConfigFields next = t.app.cfg;
  ReadConfiguration(t.scr, next);
  // The next start reads 002057 back, and HotkeyDescription names it for the resident mode.
  EXPECT_EQ(next.HotkeyCode, "002057");
  EXPECT_EQ(HotkeyDescription(next.HotkeyCode), "Left SHIFT key and SPACE BAR");
}

TEST(HotkeySetup, NoThenEscLeavesTheStoredCodeAndTheMarkedRow) {
  {
    SetupPc t;
    t.host.press(keys::F(2));
    answer(t, "n");
    EXPECT_FALSE(t.run(HotkeySetup));
    // After n the menu is not redrawn, so row 5 stays marked even though F2 was pressed.
    EXPECT_EQ(markedRow(t), 5) << "the screen is not redrawn";
  }
  SetupPc t;
  t.host.press(keys::F(2));
  answer(t, "n");
  // Esc then leaves without writing.
  t.host.press(keys::kEsc);
  ASSERT_TRUE(t.run(HotkeySetup));
  EXPECT_EQ(t.installed(), t.exe);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
}

TEST(HotkeySetup, NoToSaveThisEntryWritesNothing) {
  SetupPc t;
  t.host.press(keys::F(7));
  answer(t, "yn");
  ASSERT_TRUE(t.run(HotkeySetup));
  EXPECT_EQ(t.installed(), t.exe);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
}

TEST(HotkeySetup, OtherKeysDoNothing) {
  SetupPc t;
  FrameRecorder frames(t);
  // Enter, a letter, a digit, F10, F11, Up and Tab are all consumed with no effect.
  for (Key k : {keys::kEnter, keys::Char('a'), keys::Char('1'), keys::F(10), keys::F(11), keys::kUp, keys::kTab})
    t.host.press(k);
  EXPECT_FALSE(t.run(HotkeySetup)) << "still waiting for a hotkey";
  EXPECT_EQ(t.host.pendingKeys(), 0u);
  // No recorded frame shows anything on row 18, where the questions and notices appear.
  for (const test::Frame& f : frames.frames) EXPECT_EQ(FrameRecorder::row(f, 18), std::string(80, ' '));
  EXPECT_EQ(markedRow(t), 5);
  EXPECT_EQ(t.installed(), t.exe);
}

TEST(HotkeySetup, ReadOnlyExecutableIsLeftAsItWasAndTheScreenSaysSo) {
  SetupPc t;
  fs::permissions(t.zept / "TRAVLEX.EXE", fs::perms(0555));
  FrameRecorder frames(t);
  t.host.press(keys::F(3));
  answer(t, "yy");
  ASSERT_TRUE(t.run(HotkeySetup));
  EXPECT_EQ(t.installed(), t.exe);
  EXPECT_NE(frames.find("Unable to write C:\\ZEPT\\TRAVLEX.EXE: nothing was saved.", 18), nullptr);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
}

TEST(HotkeySetup, MissingExecutableMarksTheCodeStartUpRead) {
  SetupPc t;
  fs::remove(t.zept / "TRAVLEX.EXE");
  // With the executable gone, the code comes from start-up's HotkeyCode. 009000 marks row 11, the
  // F7 choice.
  t.app.cfg.HotkeyCode = "009000";
  EXPECT_FALSE(t.run(HotkeySetup));
  EXPECT_EQ(markedRow(t), 11);
}

}  // namespace
}  // namespace travlex
