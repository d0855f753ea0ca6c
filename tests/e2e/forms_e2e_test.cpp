// A fresh installation in a real terminal: the tester form, then the program
// form, then the menu; what was typed there comes out in the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {

void typeLine(TmuxSession& t, const std::string& text) {
  t.send(text, true);
  t.send("Enter");
}

TEST(FormsE2E, AFreshInstallationAsksTesterThenProgramAndReportsTheAnswers) {
  Installation inst;
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor("Tester Information Report")) << t.screen();
  EXPECT_NE(t.screen().find("City, State, and Zip :"), std::string::npos);
  typeLine(t, "pat tester");
  typeLine(t, "1 main st");
  typeLine(t, "springfield");
  t.send("5551234567", true);
  t.send("Tab");
  ASSERT_TRUE(t.waitFor("Enter the Zept Tester's work phone.")) << t.screen();
  t.send("Escape");

  ASSERT_TRUE(t.waitFor("Program Information Report")) << t.screen();
  typeLine(t, "Widget Pro");
  ASSERT_TRUE(t.waitFor("Drive\\directory and path")) << t.screen();
  t.send("Escape");
  ASSERT_TRUE(t.waitFor("[ Zept Report Main Menu ]")) << t.screen();

  const std::string tester = readFile(inst.zept() / "TESTER.DAT");
  EXPECT_EQ(tester.substr(0, 42), "Pat Tester" + std::string(30, ' ') + "\r\n");
  EXPECT_TRUE(tester.ends_with("\r\n 0 \r\n")) << "the first start stores a counter of 0";

  ASSERT_EQ(CreateReportAndQuit(t), "") << t.screen();

  // The first report keeps the number the first start stored.
  const std::string report = readFile(inst.zept() / "ZEPT.RPT");
  for (const char* typed : {"Pat Tester", "1 Main St", "Springfield", "(555)123-4567", "Widget Pro",
                            "Report Submission Number: 0"}) {
    EXPECT_NE(report.find(typed), std::string::npos) << typed << "\n" << report.substr(0, 3000);
  }
}

// F2 and F3 on the menu open their forms on the stored answers; Esc brings
// the menu back exactly as it was.
TEST(FormsE2E, TheMenuKeysOpenTheFormsAndEscGivesTheMenuBack) {
  Installation inst;
  {
    std::ofstream(inst.zept() / "TESTER.DAT", std::ios::binary) << "Pat Tester\r\n";
    std::ofstream(inst.zept() / "PROGRAM.DAT", std::ios::binary) << "Widget Pro\r\n";
  }
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor("[ Zept Report Main Menu ]")) << t.screen();
  const std::string menu = t.screen();
  struct Case {
    const char* key;
    const char* title;
    const char* stored;
  };
  for (const Case& c : {Case{"F2", "Program Information Report", "Widget Pro"},
                        Case{"F3", "Tester Information Report", "Pat Tester"}}) {
    t.send(c.key);
    ASSERT_TRUE(t.waitFor(c.title)) << t.screen();
    EXPECT_NE(t.screen().find(c.stored), std::string::npos) << t.screen();
    t.send("Escape");
    ASSERT_TRUE(t.waitForGone(c.title)) << t.screen();
    EXPECT_EQ(t.screen(), menu) << c.key;
  }
}

}  // namespace
}  // namespace travlex::e2e
