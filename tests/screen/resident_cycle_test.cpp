// The program's side of the resident mode on the headless PC, with a kernel
// that pops up in-process.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "core/startup.h"
#include "resident/cycle.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;

class ResidentCycle : public ::testing::Test {
 protected:
  // The fixture gives the program its executable and both data files, and sets the "/R" command
  // tail used in every resident run here.
  void SetUp() override {
    t.writeFile("TRAVLEX.EXE", "not a real executable");
    t.writeFile("TESTER.DAT", "x\r\n");
    t.writeFile("PROGRAM.DAT", "x\r\n");
    t.app.commandTail = "/R";
  }
  // Runs until the keys run out; the exit code when the program ended.
  std::optional<int> run() {
    try {
      RunTravlex(t.app);
    } catch (const ScriptExhausted&) {
      return std::nullopt;
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return std::nullopt;
  }
  // Settings start from the built-in configuration, and ReadConfiguration then overlays them.
  void readSettings() {
    t.app.cfg = BuiltInConfiguration();
    ReadConfiguration(t.scr, t.app.cfg);
  }
  test::TestPc t;
};

TEST_F(ResidentCycle, InstallationNamesTheHotkeyAndTheFallbackKey) {
  readSettings();
  t.kernel.fallback = "Ctrl+G";
  ResidentInstall(t.app);
  EXPECT_EQ(t.text(4, 1, 54), "FERROLAN is currently loaded in memory. The hotkey is:");
  EXPECT_EQ(t.attr(4, 1), 0x0F);
  EXPECT_EQ(t.text(5, 1, 29), "Both SHIFT keys and SPACE BAR");
  EXPECT_EQ(t.text(6, 1, 38), "On this terminal press Ctrl+G instead.");
  // Installation checks exactly one directory, the ZEPT directory, and gives the kernel ZEPT.SCN
  // there as the screen file.
  ASSERT_EQ(t.kernel.checkedDirs.size(), 1u);
  EXPECT_EQ(t.kernel.checkedDirs[0], t.zept);
  EXPECT_EQ(t.kernel.screenFile, t.zept / "ZEPT.SCN");
  EXPECT_EQ(t.app.state.hotkeyShift, 3);
  EXPECT_EQ(t.app.state.hotkeyScan, 57);
  // The shift state 3 and scan code 57 are passed as "003057", each zero-padded to three digits.
  EXPECT_EQ(t.kernel.hotkey, "003057");
  // Words 1 to 12000 of the line store hold 7E77h; word 0 is left alone.
  const RecordBlock& store = t.app.state.lineStore;
  // Word 0 is bytes 0-1, both still 0.
  EXPECT_EQ(store[0], 0);
  EXPECT_EQ(store[1], 0);
  for (int w : {1, 2, 6000, 12000}) {
    // Each word is stored low byte first: for word w, byte 2w holds 77h and byte 2w+1 holds 7Eh.
    EXPECT_EQ(store[2 * w], 0x77) << w;
    EXPECT_EQ(store[2 * w + 1], 0x7E) << w;
  }
}

TEST_F(ResidentCycle, NoFallbackKeyNamedWhereTheHotkeyItselfIsSeen) {
  readSettings();
  t.kernel.fallback = "";
  ResidentInstall(t.app);
  EXPECT_EQ(t.text(5, 1, 29), "Both SHIFT keys and SPACE BAR");
  // With no fallback key, row 6 stays blank.
  EXPECT_EQ(t.row(6), std::string(80, ' '));
}

TEST_F(ResidentCycle, ASecondCopyEndsWithTheErrorAndTouchesNothing) {
  readSettings();
  // The kernel reports a copy already resident.
  t.kernel.resident = true;
  try {
    ResidentInstall(t.app);
    ADD_FAILURE() << "the second copy went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 1);
  }
  EXPECT_EQ(t.text(4, 1, 34), "ERROR: FERROLAN already in memory.");
  EXPECT_EQ(t.attr(4, 1), 0x0C);
  EXPECT_EQ(t.row(5), std::string(80, ' '));
  // The program ends before any GoResident call and without writing ZEPT.000.
  EXPECT_TRUE(t.kernel.goCalls.empty());
  EXPECT_FALSE(t.exists("ZEPT.000"));
}

// A failed first GoResident ends the program with the message for its code.
TEST_F(ResidentCycle, GoingResidentFailsWithItsMessage) {
  // Code 2 has its own text; every other code gets the generic text with the code in a
  // two-character field: " 8", "14", "-5".
  const struct {
    int code;
    std::string message;
  } cases[] = {
      {2, "Not Enough Memory.  Program not loaded."},
      {8, "Zept Report Error  8 ..contact Ombrel Software."},
      {14, "Zept Report Error  14 ..contact Ombrel Software."},
      {-5, "Zept Report Error -5 ..contact Ombrel Software."},
  };
  for (const auto& c : cases) {
    test::TestPc pc;
    pc.writeFile("TRAVLEX.EXE", "x");
    pc.writeFile("TESTER.DAT", "x\r\n");
    pc.writeFile("PROGRAM.DAT", "x\r\n");
    pc.app.commandTail = "/R";
    pc.kernel.goError = c.code;
    std::optional<int> code;
    try {
      RunTravlex(pc.app);
    } catch (const ProgramEnd& end) {
      code = end.code;
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(code, 1) << c.code;
    EXPECT_EQ(pc.text(1, 1, static_cast<int>(c.message.size())), c.message) << c.code;
    EXPECT_EQ(pc.attr(1, 1), 0x07);
  }
}

TEST_F(ResidentCycle, EveryPopDownSavesTheStateBeforeGoingResident) {
  t.kernel.popUps = {PopUpReport{.cursorRow = 9, .cursorColumn = 4}};
  t.host.press(keys::F(9));
  t.host.press(keys::kEsc);
  EXPECT_EQ(run(), std::nullopt);
  // The pop-up, the F9 and the Esc lead to three GoResident calls; only the first is flagged true.
  EXPECT_EQ(t.kernel.goCalls, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(t.kernel.swapBase, t.zept / "ZEPT");
  EXPECT_GT(t.kernel.swapImage, 0u);
  // ZEPT.000 is written before going resident; it holds the resident flags and the cursor noted at
  // the pop-up.
  const AppStateLoad saved = ParseAppState(t.readFile("ZEPT.000"));
  ASSERT_TRUE(saved.state) << saved.error;
  EXPECT_TRUE(saved.state->ResidentMode);
  EXPECT_TRUE(saved.state->firstPopDown);
  EXPECT_TRUE(saved.state->kernelSetUp);
  EXPECT_EQ(saved.state->popUp.cursorRow, 9);
  EXPECT_EQ(saved.state->popUp.cursorColumn, 4);
  EXPECT_EQ(t.text(13, 25, 10), "F1  - Help") << "the menu after every pop-up";
}

// Modes above 10 are refused without showing anything; other modes than the
// adapter's text mode are switched and given back at the pop-down.
TEST_F(ResidentCycle, VideoModeRulesAtThePopUp) {
  // The first two pop-ups (13h and 12) are above 10, so each ends in another GoResident with
  // nothing drawn. Mode 2 is switched to the text mode 3 and kept for the pop-down.
  t.kernel.popUps = {PopUpReport{.videoMode = 0x13}, PopUpReport{.videoMode = 12},
                     PopUpReport{.videoMode = 2}};
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(t.kernel.goCalls.size(), 3u) << "two refused pop-ups, then the menu";
  EXPECT_EQ(t.scr.pc.byteAt(bda::kVideoMode), 3);
  EXPECT_EQ(t.text(13, 25, 10), "F1  - Help");
  EXPECT_EQ(t.app.state.popUp.videoMode, 2);
  t.host.press(keys::F(9));
  // F9 then pops down, and the next pop-up in mode 3 makes the fourth call.
  t.kernel.popUps = {PopUpReport{.videoMode = 3}};
  try {
    MainLoop(t.app, true);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(t.kernel.goCalls.size(), 4u);
}

TEST_F(ResidentCycle, TheNextPopUpResumesFromTheSavedState) {
  t.app.state.ResidentMode = true;
  t.app.state.SubmissionCounter = 42;
  t.app.state.kernelSetUp = true;
  t.app.state.firstPopDown = true;
  // A return of 0 means the state was written.
  ASSERT_EQ(SaveAppState(t.app, "C:\\ZEPT\\ZEPT.000"), 0);
  App resumed{Screen(t.pc)};
  t.kernel.current = PopUpReport{.cursorRow = 3, .cursorColumn = 7};
  // The counter comes from ZEPT.000, while the cursor comes from the kernel's current pop-up, not
  // from the file.
  ResumeAtPopUp(resumed);
  EXPECT_EQ(resumed.state.SubmissionCounter, 42);
  EXPECT_EQ(resumed.state.popUp.cursorRow, 3);
  EXPECT_EQ(resumed.state.popUp.cursorColumn, 7);
  EXPECT_TRUE(t.kernel.goCalls.empty()) << "a usable screen: no new wait";
}

TEST_F(ResidentCycle, ADamagedStateIsRefusedAndTheStartUpStateKept) {
  // The file starts like a state file but cannot be parsed, so it must be refused.
  t.writeFile("ZEPT.000", "TRAVLEX STATE\x1A garbage");
  App resumed{Screen(t.pc)};
  resumed.state.SubmissionCounter = 1;
  try {
    ResumeAtPopUp(resumed);
    ADD_FAILURE() << "the notice waits for a key";
  } catch (const ScriptExhausted&) {
  }
  // The refusal notice is shown, and the in-memory state keeps its start-up values, with the
  // counter still 1.
  EXPECT_NE(ScreenDump(t.pc).find("ZEPT.000 was refused"), std::string::npos) << ScreenDump(t.pc);
  EXPECT_EQ(resumed.state.SubmissionCounter, 1);
  EXPECT_TRUE(resumed.state.ResidentMode);
}

TEST_F(ResidentCycle, RemovalRefusedShowsWhyAndWaitsForAKey) {
  // The cursor is 0-based here; text() is 1-based, so the message is expected at row 21, column
  // 11.
  t.app.state.popUp.cursorRow = 20;
  t.app.state.popUp.cursorColumn = 10;
  t.host.press(keys::Char('x'));
  RemoveFromMemory(t.app);
  EXPECT_EQ(t.kernel.removeCalls, 1);
  EXPECT_EQ(t.text(21, 11, 44), "Unable to terminate at this time. Try later.");
  EXPECT_EQ(t.text(22, 1, 26), "Press any key to continue ");
  // The cursor is left just after the 26-character prompt, on that prompt's row (0-based row 21),
  // and the 'x' was taken as the key.
  EXPECT_EQ(t.pc.cursorRow(), 21);
  EXPECT_EQ(t.pc.cursorColumn(), 26);
  EXPECT_EQ(t.host.pendingKeys(), 0u);
}

// Where the message does not fit below the cursor, the screen scrolls up
// as DOS scrolls it, so that both lines show whole.
TEST(ResidentRemoval, RefusalAtTheBottomScrollsTheScreenUp) {
  const struct {
    int row, column;  // 0-based, as noted at the pop-down
    int messageRow, messageColumn;
    std::string_view messageStart;  // the part before the last column
    int pressRow;
    int markerRow;  // where "marker" (row 10 before) ends up
  } cases[] = {
      {24, 0, 24, 1, "Unable to terminate at this time. Try later.", 25, 9},
      {23, 0, 24, 1, "Unable to terminate at this time. Try later.", 25, 10},
      {24, 60, 23, 61, "Unable to terminate ", 25, 8},  // wraps, then scrolls twice
  };
  for (const auto& c : cases) {
    test::TestPc t;
    WriteAt(t.app.scr, "marker", 10, 1, 0x07);
    t.app.state.popUp.cursorRow = c.row;
    t.app.state.popUp.cursorColumn = c.column;
    t.host.press(keys::Char('x'));
    RemoveFromMemory(t.app);
    const std::string where = std::to_string(c.row) + "," + std::to_string(c.column);
    EXPECT_EQ(t.text(c.messageRow, c.messageColumn, static_cast<int>(c.messageStart.size())), c.messageStart)
        << where;
    EXPECT_EQ(t.text(c.pressRow, 1, 26), "Press any key to continue ") << where;
    EXPECT_EQ(t.pc.cursorRow(), c.pressRow - 1) << where;
    EXPECT_EQ(t.pc.cursorColumn(), 26) << where;
    EXPECT_EQ(t.text(c.markerRow, 1, 6), "marker") << where;
    EXPECT_EQ(t.host.pendingKeys(), 0u) << where;
  }
  // The wrapped message goes on at the start of the next row.
  test::TestPc t;
  t.app.state.popUp.cursorRow = 24;
  t.app.state.popUp.cursorColumn = 60;
  t.host.press(keys::Char('x'));
  RemoveFromMemory(t.app);
  EXPECT_EQ(t.text(24, 1, 24), "at this time. Try later.");
}

TEST_F(ResidentCycle, StayResidentQuestionRemovesOnlyOnN) {
  const struct {
    Key answer;
    int removals;
  } cases[] = {{keys::Char('y'), 0}, {keys::Char('Y'), 0}, {keys::Char('n'), 1}, {keys::Char('N'), 1}};
  for (const auto& c : cases) {
    test::TestPc pc;
    pc.kernel.allowRemoval = true;
    pc.host.press(c.answer);
    std::optional<int> ended;
    try {
      AskStayResident(pc.app);
    } catch (const ProgramEnd& end) {
      ended = end.code;
    }
    EXPECT_EQ(pc.kernel.removeCalls, c.removals);
    EXPECT_EQ(ended.has_value(), c.removals == 1) << "a removal ends the program";
  }
}

TEST_F(ResidentCycle, NoShellAndNoSystemErrorWhilePoppedUp) {
  // Neither F6 nor Alt+Backspace starts any process while the program is popped up, and the menu
  // stays on screen.
  t.host.press(keys::F(6));
  t.host.press(keys::kAltBackspace);
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_TRUE(t.host.started.empty());
  EXPECT_EQ(t.text(13, 25, 10), "F1  - Help");
}

}  // namespace
}  // namespace travlex
