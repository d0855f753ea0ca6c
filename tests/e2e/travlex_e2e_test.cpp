// The real TRAVLEX.EXE in a real terminal.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {

// Most tests wait for this title to know that startup has finished.
constexpr std::string_view kMenuTitle = "[ Zept Report Main Menu ]";

// An installation whose data files exist, so the menu comes up at once.
class E2E : public ::testing::Test {
 protected:
  // The two data files are written with CRLF line ends before each test starts the program.
  void SetUp() override {
    writeFile(inst.zept() / "TESTER.DAT", "Pat Tester\r\n0\r\n");
    writeFile(inst.zept() / "PROGRAM.DAT", "Widget\r\n");
  }
  Installation inst;
};

TEST_F(E2E, StartsWithWhoItCameFromThenTheMenu) {
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor("Received from: Ombrel Software")) << t.screen();
  // rfind with position 0 matches only at the start, so this checks that row 3 begins with the
  // line.
  EXPECT_EQ(t.row(3).rfind("Received from: Ombrel Software", 0), 0u);
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  EXPECT_NE(t.screen().find("F10 - Create Report and Exit"), std::string::npos);
  EXPECT_NE(t.screen().find("Ferrolan, v3.01"), std::string::npos);
}

TEST_F(E2E, RefusesToStartFromAnotherDirectory) {
  // Starting from the drive root with a relative path makes the working directory differ from the
  // program's own directory, which the program rejects with status 1.
  TmuxSession t(inst.root(), "ZEPT/TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor("[exit 1]")) << t.screen();
  EXPECT_NE(t.screen().find(" ERROR: You must operate TRAVLEX.EXE from the drive\\directory that contains"),
            std::string::npos)
      << t.screen();
  EXPECT_NE(t.screen().find(" TRAVLEX.EXE."), std::string::npos);
}

TEST_F(E2E, AltBackspaceEndsWithTheSystemErrorLine) {
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  // M-BSpace is tmux's name for Alt+Backspace.
  t.send("M-BSpace");
  ASSERT_TRUE(t.waitFor("[exit 1]")) << t.screen();
  EXPECT_NE(t.screen().find("Error in system contact your test developer, thank you..."), std::string::npos);
}

TEST_F(E2E, F9LeavesTheProgram) {
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  t.send("F9");
  ASSERT_TRUE(t.waitFor("[exit 0]")) << t.screen();
  // The pane stays open after the exit because of the trailing sleep, so the missing title shows
  // that the menu was cleared.
  EXPECT_EQ(t.screen().find(kMenuTitle), std::string::npos) << t.screen();
}

TEST_F(E2E, HelpOverTheMenuScrollsAndGivesTheMenuBack) {
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  // This is captured before F1 so that exact equality after Escape proves that help restored every
  // cell.
  const std::string menu = t.screen();
  t.send("F1");
  ASSERT_TRUE(t.waitFor("[ Zept Report Help ]")) << t.screen();
  const std::string firstPage = t.screen();
  t.send("End");
  ASSERT_TRUE(t.waitFor("[ Zept Report Help ]"));
  t.send("Escape");
  ASSERT_TRUE(t.waitForGone("[ Zept Report Help ]")) << t.screen();
  EXPECT_EQ(t.screen(), menu);
}

TEST_F(E2E, DosShellAndBackToTheSameScreen) {
  // SHELL and PS1 make the shell started by F6 /bin/sh with a prompt the test can wait for.
  TmuxSession t(inst.zept(), "env SHELL=/bin/sh PS1='dos> ' ./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  const std::string menu = t.screen();
  t.send("F6");
  ASSERT_TRUE(t.waitFor("<<< Type EXIT to return to the Zept Reporter. >>>")) << t.screen();
  ASSERT_TRUE(t.waitFor("dos>")) << t.screen();
  t.send("pwd > where.txt; exit", true);
  t.send("Enter");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  EXPECT_EQ(t.screen(), menu);
  std::ifstream where(inst.root() / "where.txt");
  std::string dir;
  std::getline(where, dir);
  // The path is compared in canonical form so that a symlinked temp directory still matches what
  // pwd printed.
  EXPECT_EQ(std::filesystem::path(dir), std::filesystem::canonical(inst.root())) << "the shell starts in the drive's root";
}


TEST_F(E2E, F10ArchivesThePreviousReportAndWritesTheNextNumber) {
  std::string tester;
  // Thirty-three answer lines come first, then " 5 " as the stored submission number. The previous
  // report should be archived as ZEPT.5, the new one numbered 6, and the line written back as " 6
  // ".
  for (int i = 0; i < 33; ++i) tester += "answer " + std::to_string(i + 1) + "\r\n";
  writeFile(inst.zept() / "TESTER.DAT", tester + " 5 \r\n");
  writeFile(inst.zept() / "ZEPT.RPT", "the previous report\r\n");
  writeFile(inst.zept() / "PROBLEM.TMP", "It crashes when I press F3.\r\n");
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  ASSERT_EQ(CreateReportAndQuit(t), "") << t.screen();

  EXPECT_EQ(readFile(inst.zept() / "ZEPT.5"), "the previous report\r\n");
  const std::string report = readFile(inst.zept() / "ZEPT.RPT");
  EXPECT_NE(report.find("Report Submission Number: 6"), std::string::npos) << report.substr(0, 2000);
  EXPECT_NE(report.find("It crashes when I press F3."), std::string::npos);
  // The free text is expected to be removed once its content is in the report.
  EXPECT_FALSE(std::filesystem::exists(inst.zept() / "PROBLEM.TMP")) << "free texts go once reported";
  const std::string stored = readFile(inst.zept() / "TESTER.DAT");
  EXPECT_NE(stored.find("\r\n 6 \r\n"), std::string::npos) << stored;
}

TEST_F(E2E, F4TextTypedWrapsAndIsSavedOnEsc) {
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  t.send("F4");
  ASSERT_TRUE(t.waitFor("Problem Information Report")) << t.screen();
  ASSERT_TRUE(t.waitFor("[1,1]")) << t.screen();
  t.send("The program stops when I save a file with a long name and then press F3 twice.", true);
  ASSERT_TRUE(t.waitFor("[2,21]")) << t.screen();
  EXPECT_NE(t.row(8).find("The program stops when I save a file with a long name and "), std::string::npos)
      << t.screen();
  EXPECT_NE(t.row(9).find("then press F3 twice."), std::string::npos) << t.screen();
  t.send("Escape");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  EXPECT_EQ(readFile(inst.zept() / "PROBLEM.TMP"),
            "The program stops when I save a file with a long name and\r\nthen press F3 twice.\r\n");
}

TEST_F(E2E, F5CtrlKDEndsTheTextAndSavesIt) {
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  t.send("F5");
  ASSERT_TRUE(t.waitFor("Corrective Action Information Report")) << t.screen();
  t.send("Fixed by a reboot.", true);
  // "Fixed by a reboot." is 18 characters, so the cursor sits at column 19.
  ASSERT_TRUE(t.waitFor("[1,19]")) << t.screen();
  // Ctrl+K and d go in separate sends because one is a key name and the other is literal text.
  t.send("C-k");
  t.send("d", true);
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  EXPECT_EQ(readFile(inst.zept() / "CORRECT.TMP"), "Fixed by a reboot.\r\n");
}

}  // namespace
}  // namespace travlex::e2e
