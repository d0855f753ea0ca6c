// Start-up, run modes, the main menu and the main key loop on the headless PC.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/frame.h"
#include "core/main_menu.h"
#include "core/startup.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;

// Checks program start-up on a headless PC: how the command tail picks a run mode, how company
// lines are centred, the splash and menu in each mode, and what the main key loop does with each
// key. Fixture tests write the three files start-up looks for. They then run until the scripted
// keys run out, signalled by ScriptExhausted, or until the program ends, signalled by ProgramEnd
// with its exit code. TimedWaitSpy records the screen at each timed wait, so briefly shown screens
// can be checked.
TEST(RunMode, CommandTailIsComparedWholeAfterLeadingBlanks) {
  struct Case {
    const char* tail;
    RunMode mode;
  };
  // Case does not matter, leading blanks are skipped and a trailing carriage return is accepted. A
  // trailing blank or any extra text makes the mode Normal.
  const Case cases[] = {
      {"/R", RunMode::Resident},           {"/r", RunMode::Resident},
      {"   /R", RunMode::Resident},        {"/R\r", RunMode::Resident},
      {"/R ", RunMode::Normal},            {"/R /X", RunMode::Normal},
      {"-R", RunMode::Normal},             {"", RunMode::Normal},
      {"\\SETCOMPANY", RunMode::CompanySetup}, {"\\setcolor", RunMode::ColorSetup},
      {"\\SetDeveloper", RunMode::DeveloperSetup}, {"\\sethotkey", RunMode::HotkeySetup},
      {"\\SETHOTKEY ", RunMode::Normal},   {"SETHOTKEY", RunMode::Normal},
  };
  for (const Case& c : cases) EXPECT_EQ(RunModeOf(c.tail), c.mode) << '"' << c.tail << '"';
}

TEST(MainMenu, CompanyLinesAreCentredWithHalvesToEven) {
  struct Case {
    int length;
    int column;
  };
  // The column is (80 - length) / 2 with halves rounded to even. 15 gives 32.5, which becomes 32;
  // 13 gives 33.5, which becomes 34; 1 gives 39.5, which becomes 40.
  const Case cases[] = {{15, 32}, {13, 34}, {14, 33}, {38, 21}, {40, 20}, {1, 40}, {3, 38}};
  for (const Case& c : cases) EXPECT_EQ(CentredColumn(std::string(c.length, 'x')), c.column) << c.length;
}

// Records the screen whenever the program waits for time to pass.
class TimedWaitSpy : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  // Records only waits with a target tick. untilTick minus the current ticks is the wait the
  // program asked for.
  void idle(Machine& pc, std::optional<uint32_t> untilTick) override {
    if (untilTick) {
      screens.push_back(ScreenDump(pc));
      waitedTicks.push_back(*untilTick - ticks());
    }
    // Passes the wait on so time still advances.
    HeadlessHost::idle(pc, untilTick);
  }
  std::vector<std::string> screens;
  std::vector<uint32_t> waitedTicks;
};

// An installation whose data files exist, so start-up goes on to the menu.
void Install(const test::TestPc& t) {
  t.writeFile("TRAVLEX.EXE", "not a real executable");
  t.writeFile("TESTER.DAT", "x\r\n");
  t.writeFile("PROGRAM.DAT", "x\r\n");
}

// Runs the program until the script of keys runs out.
void RunUntilKeysRunOut(App& app) {
  try {
    // Any other exception, ProgramEnd included, propagates to the test.
    RunTravlex(app);
  } catch (const ScriptExhausted&) {
  }
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override { Install(t); }
  void run() { RunUntilKeysRunOut(t.app); }
  // Returns the exit code. Running out of keys escapes as ScriptExhausted, and a plain return is
  // reported as a failure with -1.
  int runToEnd() {
    try {
      RunTravlex(t.app);
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  test::TestPc t;
};

TEST_F(StartUpTest, RefusesToRunOutsideItsOwnDirectory) {
  // Without TRAVLEX.EXE in its directory, start-up stops with exit code 1.
  fs::remove(t.zept / "TRAVLEX.EXE");
  EXPECT_EQ(runToEnd(), 1);
  EXPECT_EQ(t.row(1).substr(0, 7), " ERROR:");
  EXPECT_EQ(t.attr(1, 2), 0x0F);
  const std::string message = "You must operate TRAVLEX.EXE from the drive\\directory that contains ";
  EXPECT_EQ(t.row(1).substr(8, message.size()), message);
  EXPECT_EQ(t.attr(1, 9), 0x07);
  EXPECT_EQ(t.text(2, 1, 13), " TRAVLEX.EXE.");
  EXPECT_EQ(t.pc.cursorRow(), 4);
  EXPECT_EQ(t.pc.cursorColumn(), 0);
  ASSERT_FALSE(t.pc.speaker.empty());
  EXPECT_EQ(t.pc.speaker.front(), SpeakerEvent::Beep);
}

TEST_F(StartUpTest, ShowsWhoTheCopyCameFromForOneSecond) {
  TimedWaitSpy spy(t.pc);
  run();
  ASSERT_FALSE(spy.screens.empty());
  const std::string first = spy.screens.front();
  // ScreenDump rows are 81 characters apart, so 2 * 81 is the start of screen row 3.
  EXPECT_EQ(first.substr(2 * 81, 80), "Received from: Ombrel Software" + std::string(50, ' '));
  EXPECT_EQ(first.substr(0, 80), std::string(80, ' '));
  // The first timed wait is 18 ticks, about one second at the PC timer's rate of about 18.2 ticks
  // a second.
  EXPECT_EQ(spy.waitedTicks.front(), 18u);
  EXPECT_FALSE(t.pc.blinkEnabled());
}

TEST_F(StartUpTest, NormalModeMenu) {
  run();
  EXPECT_EQ(t.text(7, 28, 15), "Ferrolan, v3.01");
  EXPECT_NE(t.row(8).find("Ombrel Software"), std::string::npos);
  EXPECT_EQ(t.text(12, 19, 26), "\xDA[ Zept Report Main Menu ]");
  const char* lines[] = {"F1  - Help", "F2  - Program Information", "F3  - Tester Information",
                         "F4  - Problem Description", "F5  - Corrective Action", "F6  - DOS Shell",
                         "F7  - Program Recommendations", "F8  - Special Developer Info.",
                         "F9  - Save Temp Files and Exit", "F10 - Create Report and Exit"};
  for (int i = 0; i < 10; ++i) {
    const std::string line = lines[i];
    EXPECT_EQ(t.text(13 + i, 25, static_cast<int>(line.size())), line);
    // Index 7 is F8, which is greyed because a fresh executable has no developer questions.
    EXPECT_EQ(t.attr(13 + i, 25), i == 7 ? t.app.colors.ColorWindowInvalid : t.app.colors.ColorBar) << line;
    EXPECT_EQ(t.attr(13 + i, 28), i == 7 ? t.app.colors.ColorWindowInvalid : t.app.colors.ColorWindow) << line;
  }
  // "NoDev": the whole F8 line greyed, key name included.
  EXPECT_EQ(t.attr(20, 25), t.app.colors.ColorWindowInvalid);
  EXPECT_EQ(t.attr(20, 55), t.app.colors.ColorWindowInvalid);
  EXPECT_EQ(t.attr(20, 56), t.app.colors.ColorWindowHilite) << "the window's own colour past the line";
  EXPECT_EQ(t.row(25), "             Select from the hilighted list to make your selection.             ");
  EXPECT_EQ(t.attr(25, 1), t.app.colors.ColorStatus);
  // Compares the background and foreground nibbles of the status attribute, so the text does not
  // match its background.
  EXPECT_NE(t.app.colors.ColorStatus & 0x70, (t.app.colors.ColorStatus & 0x07) << 4) << "status line readable";
  // A fresh executable: rows 3-6 of the title window stay empty.
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(t.text(r, 10, 59), std::string(59, ' '));
}

TEST_F(StartUpTest, ResidentModeMenuGreysTheShellAndPopsDown) {
  t.app.commandTail = "/r";
  run();
  EXPECT_EQ(t.text(21, 25, 29), "F9  - Save Files and Pop Down");
  EXPECT_EQ(t.text(22, 25, 32), "F10 - Create Report and Pop Down");
  // Columns 25 to 39 cover the 15 characters of "F6  - DOS Shell". Column 40 is the window past
  // the line.
  for (int c = 25; c <= 39; ++c) EXPECT_EQ(t.attr(18, c), t.app.colors.ColorWindowInvalid) << c;
  EXPECT_EQ(t.attr(18, 40), t.app.colors.ColorWindowHilite);
}

TEST_F(StartUpTest, CompanyLinesAndDeveloperCountFromTheMenuState) {
  run();
  // Changing the state after the run and redrawing shows that the menu reads the lines and the
  // count each time it is drawn.
  t.app.cfg.companyLines = {"Acme Test Labs Incorporated", "", "Springfield", "555-0100"};
  t.app.cfg.DevLineCount = "    2";
  MainFrame(t.app);
  MainMenuScreen(t.app);
  EXPECT_EQ(t.text(3, CentredColumn("Acme Test Labs Incorporated"), 27), "Acme Test Labs Incorporated");
  EXPECT_EQ(t.attr(3, 27), t.app.colors.ColorWindowHilite);
  // An empty second line leaves row 4 blank.
  EXPECT_EQ(t.text(4, 10, 59), std::string(59, ' '));
  EXPECT_EQ(t.text(6, 36, 8), "555-0100");
  EXPECT_EQ(t.attr(20, 25), t.app.colors.ColorBar);
  EXPECT_EQ(t.attr(20, 30), t.app.colors.ColorWindow);
}

// F8 is offered exactly when the count's decimal value is above 0.
TEST_F(StartUpTest, DeveloperCountDecidesWhetherF8IsOffered) {
  run();
  const struct {
    const char* count;
    bool offered;
  } cases[] = {{"NoDev", false}, {"     ", false}, {"    0", false}, {"  0.5", true},
               {"   -1", false}, {"    1", true},  {"   20", true}};
  for (const auto& c : cases) {
    t.app.cfg.DevLineCount = c.count;
    MainMenuScreen(t.app);
    EXPECT_EQ(t.attr(20, 25), c.offered ? t.app.colors.ColorBar : t.app.colors.ColorWindowInvalid) << c.count;
    EXPECT_EQ(t.app.developerQuestionsSet(), c.offered) << c.count;
  }
}

TEST_F(StartUpTest, SetupSwitchEndsWithoutTouchingTheDataFiles) {
  // The switch runs the hotkey setup, and Esc leaves it. The program ends with code 0 without
  // needing TESTER.DAT.
  t.app.commandTail = "\\sethotkey";
  fs::remove(t.zept / "TESTER.DAT");
  t.host.press(keys::kEsc);
  EXPECT_EQ(runToEnd(), 0);
  EXPECT_FALSE(t.exists("TESTER.DAT"));
  // The setup leaves the screen cleared to White on Black.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(t.row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(t.attr(1, 1), 0x07);
  EXPECT_EQ(t.attr(25, 80), 0x07);
}

TEST_F(StartUpTest, F9EndsTheNormalModeWithAClearedScreen) {
  t.host.press(keys::F(9));
  EXPECT_EQ(runToEnd(), 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(t.row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(t.attr(1, 1), 0x07);
  // On leaving, the cursor is shown at the top, blinking is turned back on, and the last speaker
  // sound is a click.
  EXPECT_TRUE(t.pc.cursorVisible());
  EXPECT_EQ(t.pc.cursorRow(), 0);
  EXPECT_TRUE(t.pc.blinkEnabled());
  ASSERT_FALSE(t.pc.speaker.empty());
  EXPECT_EQ(t.pc.speaker.back(), SpeakerEvent::Click);
}

TEST_F(StartUpTest, AltBackspaceEndsWithTheSystemErrorLine) {
  t.host.press(keys::kAltBackspace);
  EXPECT_EQ(runToEnd(), 1);
  EXPECT_EQ(t.row(1).substr(0, 57), "Error in system contact your test developer, thank you...");
  EXPECT_EQ(t.attr(1, 1), 0x07);
}

TEST_F(StartUpTest, KeysOfTheOtherModeAreIgnored) {
  struct Case {
    const char* tail;
    Key key;
  };
  // Each key is read and dropped, starts no program and leaves the menu: Esc in normal mode, F6 in
  // resident mode, F8 without developer questions, and a plain letter.
  const Case cases[] = {{"", keys::kEsc}, {"/R", keys::F(6)}, {"", keys::F(8)}, {"", keys::Char('x')}};
  for (const Case& c : cases) {
    test::TestPc pc;
    Install(pc);
    pc.app.commandTail = c.tail;
    pc.host.press(c.key);
    RunUntilKeysRunOut(pc.app);
    EXPECT_EQ(pc.host.pendingKeys(), 0u);
    EXPECT_TRUE(pc.host.started.empty()) << c.tail;
    EXPECT_EQ(pc.text(13, 25, 10), "F1  - Help") << c.tail;
  }
}

TEST_F(StartUpTest, DosShellStartsInTheDriveRootAndComesBackUnchanged) {
  run();
  const std::string before = ScreenDump(t.pc);
  t.host.press(keys::F(6));
  run();
  ASSERT_EQ(t.host.started.size(), 1u);
  // The shell starts in the drive's root, yet afterwards drive C's current directory is still
  // ZEPT. The screen, blink and cursor are as before.
  EXPECT_EQ(fs::path(t.host.startedIn[0]), t.drive.path());
  EXPECT_EQ(ScreenDump(t.pc), before);
  EXPECT_EQ(t.pc.dos.currentDir('C'), "ZEPT");
  EXPECT_FALSE(t.pc.blinkEnabled());
  EXPECT_FALSE(t.pc.cursorVisible());
}

TEST_F(StartUpTest, DosShellThatCannotStartSaysSoAndGoesOn) {
  TimedWaitSpy spy(t.pc);
  run();
  const std::string before = ScreenDump(t.pc);
  // A status of -1 makes the start fail. The message is shown during a timed wait, so it is found
  // in the spy's last screen, not the final one.
  spy.programStatus = -1;
  spy.press(keys::F(6));
  run();
  ASSERT_GE(spy.screens.size(), 2u);
  EXPECT_NE(spy.screens.back().find("The command interpreter could not be started."), std::string::npos);
  EXPECT_EQ(ScreenDump(t.pc), before);
}

TEST(StartUpDefaults, FieldEditorDefaultsAreSetForTheWholeRun) {
  test::TestPc t;
  Install(t);
  // Starts from the opposite of every default, so the run must set each one.
  t.scr.edit = EditDefaults{.fill = '.', .extendedKeysLeave = false, .beepOnInvalid = false, .beepWhenFull = false};
  RunUntilKeysRunOut(t.app);
  // 176 is the same 0xB0 fill seen in the company fields.
  EXPECT_EQ(t.scr.edit.fill, 176);
  EXPECT_TRUE(t.scr.edit.extendedKeysLeave);
  EXPECT_TRUE(t.scr.edit.beepOnInvalid);
  EXPECT_TRUE(t.scr.edit.beepWhenFull);
  EXPECT_EQ(t.app.state.SubmissionCounter, 1);
  EXPECT_EQ(t.app.state.editMaxChars, 60);
  EXPECT_EQ(t.app.state.editMaxLines, 20);
}

}  // namespace
}  // namespace travlex
