// The developer's questions on the real TRAVLEX.EXE: set with "\SETDEVELOPER",
// answered with F8 at the next start, carried into the report by F10.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {

namespace fs = std::filesystem;

// Pads with blanks or cuts to width. The stored answers are 60 wide, and the report's questions
// are 40 wide.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Chooses entry `line` of the list and types its text.
void enterLine(TmuxSession& t, int line, const std::string& text) {
  // Entry 1 is selected on arrival, so line-1 presses of Down reach entry `line`.
  for (int i = 1; i < line; ++i) t.send("Down");
  t.send("Enter");
  ASSERT_TRUE(t.waitFor("'Q'uit or 'E'nter line.")) << t.screen();
  t.send("e", true);
  ASSERT_TRUE(t.waitFor("Enter special zept tester instruction.")) << t.screen();
  t.send(text, true);
  t.send("Enter");
  ASSERT_TRUE(t.waitFor(" Select item to modify.")) << t.screen();
}

TEST(DeveloperE2E, TwoQuestionsSetAnsweredWithF8AndReported) {
  Installation inst;
  // With both data files present, the second start goes straight to the main menu instead of the
  // tester and program forms.
  writeFile(inst.zept() / "TESTER.DAT", "Pat Tester\r\n0\r\n");
  writeFile(inst.zept() / "PROGRAM.DAT", "Widget\r\n");
  const auto size = fs::file_size(inst.zept() / "TRAVLEX.EXE");
  {
    TmuxSession t(inst.zept(), "./TRAVLEX.EXE '\\SETDEVELOPER'");
    ASSERT_TRUE(t.waitFor(" Select item to modify.")) << t.screen();
    ASSERT_NO_FATAL_FAILURE(enterLine(t, 1, "Which printer did you use?"));
    ASSERT_NO_FATAL_FAILURE(enterLine(t, 2, "Which DOS version?"));
    EXPECT_NE(t.row(5).find(" 1 Which printer did you use?"), std::string::npos) << t.screen();
    EXPECT_NE(t.row(6).find(" 2 Which DOS version?"), std::string::npos) << t.screen();
    t.send("Escape");
    ASSERT_TRUE(t.waitFor("'Q'uit or 'E'nter line.")) << t.screen();
    t.send("q", true);
    ASSERT_TRUE(t.waitFor("Save changes? 'Y'es or 'N'o")) << t.screen();
    t.send("y", true);
    ASSERT_TRUE(t.waitFor("[exit 0]")) << t.screen();
  }
  // Saving the questions leaves the program file's size as it was.
  EXPECT_EQ(fs::file_size(inst.zept() / "TRAVLEX.EXE"), size);

  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor("[ Zept Report Main Menu ]")) << t.screen();
  t.send("F8");
  ASSERT_TRUE(t.waitFor("Special developer entry  1 of 2")) << t.screen();
  EXPECT_EQ(t.row(7).find("Special developer entry  1 of 2"), 1u) << t.screen();
  EXPECT_EQ(t.row(9).find("Which printer did you use?"), 1u) << t.screen();
  EXPECT_NE(t.row(25).find(" Developer specific information required. Use TAB and SHIFT TAB for next field."),
            std::string::npos)
      << t.screen();
  t.send("acme laser 4", true);
  t.send("Tab");
  ASSERT_TRUE(t.waitFor("Special developer entry  2 of 2")) << t.screen();
  EXPECT_EQ(t.row(9).find("Which DOS version?"), 1u) << t.screen();
  t.send("ms-dos 6.22", true);
  t.send("Enter");
  ASSERT_TRUE(t.waitFor("[ Zept Report Main Menu ]")) << t.screen();

  // The answers come back upper-cased and padded to 60 columns.
  const std::string first = padded("ACME LASER 4", 60), second = padded("MS-DOS 6.22", 60);
  std::string dev = first + "\r\n" + second + "\r\n";
  for (int i = 3; i <= 20; ++i) dev += "\r\n";
  EXPECT_EQ(readFile(inst.zept() / "DEV.DAT"), dev);

  ASSERT_EQ(CreateReportAndQuit(t, {}, std::chrono::seconds(20)), "") << t.screen();
  const std::string report = readFile(inst.zept() / "ZEPT.RPT");
  // The section is its heading, a line holding ".", and then each question padded to 40 followed
  // by its answer padded to 60.
  const std::string section = "----- SPECIAL DEVELOPER INFORMATION: -----\r\n.\r\n" +
                              padded("Which printer did you use?", 40) + "\r\n" + first + "\r\n" +
                              padded("Which DOS version?", 40) + "\r\n" + second + "\r\n";
  EXPECT_NE(report.find(section), std::string::npos) << report;
}

}  // namespace
}  // namespace travlex::e2e
