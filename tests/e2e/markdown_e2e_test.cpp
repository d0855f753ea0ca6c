// ZEPT.MD from the real TRAVLEX.EXE: F10 in a real terminal stores it beside
// ZEPT.RPT and keeps the previous one under the previous report's number.
#include <gtest/gtest.h>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {

TEST(MarkdownE2E, F10StoresZeptMdBesideTheReportAndKeepsThePreviousOne) {
  Installation inst;
  std::string tester;
  for (int i = 0; i < 33; ++i) tester += "answer " + std::to_string(i + 1) + "\r\n";
  writeFile(inst.zept() / "TESTER.DAT", tester + " 5 \r\n");
  writeFile(inst.zept() / "PROGRAM.DAT", "Widget\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nIt | crashes <b>\r\n");
  writeFile(inst.zept() / "ZEPT.RPT", "the previous report\r\n");
  writeFile(inst.zept() / "ZEPT.MD", "the previous twin\n");
  // As the editor stores a wrapped line: without its trailing blank.
  writeFile(inst.zept() / "PROBLEM.TMP",
            "The program stops when I save a file with a long name and\r\nthen press F3 twice.\r\n");
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor("[ Zept Report Main Menu ]")) << t.screen();
  ASSERT_EQ(CreateReportAndQuit(t), "") << t.screen();

  EXPECT_EQ(readFile(inst.zept() / "ZEPT.5"), "the previous report\r\n");
  EXPECT_EQ(readFile(inst.zept() / "ZEP00005.MD"), "the previous twin\n");
  const std::string twin = readFile(inst.zept() / "ZEPT.MD");
  EXPECT_EQ(twin.substr(0, twin.find('\n')), "Widget: It \\| crashes \\<b>");
  EXPECT_NE(twin.find("Submission number 6, created "), std::string::npos) << twin;
  EXPECT_NE(twin.find("## Problem description\n\n"
                      "The program stops when I save a file with a long name and then press F3 twice.\n"),
            std::string::npos)
      << twin;
  EXPECT_NE(twin.find("| Terminal reports every key | no |"), std::string::npos) << twin;
  EXPECT_NE(twin.find("| TRAVLEX version | "), std::string::npos) << twin;
}

}  // namespace
}  // namespace travlex::e2e
