// F10 after a form could not write its file: the report holds what the
// tester sees, the flow stores it when it can, and says when it cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/report_flow.h"
#include "forms/forms.h"
#include "support/form_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;
using test::FormPc;
using test::FrameRecorder;

// Returns `count` CRLF-terminated empty lines followed by `last`, so Lines(33, " 4 \r\n") gives 33
// blank tester answers and then a 34th line holding the counter " 4 ".
std::string Lines(int count, const std::string& last = "") {
  std::string bytes;
  for (int k = 1; k <= count; ++k) bytes += "\r\n";
  return bytes + last;
}

constexpr std::string_view kFiles[] = {"TESTER.DAT", "PROGRAM.DAT", "DEV.DAT"};

TEST(ReportHeldAnswers, TheReportHoldsTheAnswersTheFilesCouldNotTake) {
  FormPc t;
  t.app.cfg.InstructionLine[0].text = std::string(40, 'Q');
  t.app.cfg.DevLineCount = "    1";
  t.writeFile("TESTER.DAT", Lines(33, " 4 \r\n"));
  t.writeFile("PROGRAM.DAT", Lines(11));
  t.writeFile("DEV.DAT", "\r\n");
  std::map<std::string_view, std::string> before;
  for (std::string_view name : kFiles) {
    before[name] = t.readFile(name);
    // Each file's bytes are saved before it is made read-only (0444), so every form's save fails
    // and the later checks can prove that nothing was written.
    fs::permissions(t.zept / std::string(name), fs::perms(0444));
  }
  FrameRecorder frames(t);
  t.type("Pat");
  t.press({keys::kEsc});
  ASSERT_TRUE(t.run(TesterForm));
  t.type("Acme");
  t.press({keys::kEsc});
  ASSERT_TRUE(t.run(ProgramForm));
  t.type("new answer");
  t.press({keys::kEnter});
  ASSERT_TRUE(t.run(DeveloperForm));
  // All three forms have been filled in, yet no file has changed: the answers are held only in
  // memory at this point.
  for (std::string_view name : kFiles) ASSERT_EQ(t.readFile(name), before[name]) << name;

  t.type("yy");
  ASSERT_TRUE(t.run(CreateReportFlow));

  const std::string report = t.readFile("ZEPT.RPT");
  EXPECT_NE(report.find("\r\nName :                 Pat "), std::string::npos);
  EXPECT_NE(report.find("\r\nApplication Name :  Acme "), std::string::npos);
  // The developer answer comes back upper-cased on the line after the 40-character instruction
  // line, which shows that the held value reached the report.
  EXPECT_NE(report.find("\r\n" + std::string(40, 'Q') + "\r\nNEW ANSWER "), std::string::npos);
  EXPECT_NE(report.find("Report Submission Number: 4\r\n"), std::string::npos);
  for (std::string_view name : kFiles) {
    EXPECT_EQ(t.readFile(name), before[name]) << name;
    // Each of the three unwritable files gets its own refusal message in the recorded frames, and
    // each file on disk still holds its old bytes.
    EXPECT_NE(frames.find("Unable to write " + std::string(name) + " File: the file on disk is older", 18), nullptr)
        << name;
  }

  // Writable again: the next F10 stores what was held before it builds.
  for (std::string_view name : kFiles) fs::permissions(t.zept / std::string(name), fs::perms(0644));
  // The second run needs its own problem description.
  t.writeFile("PROBLEM.TMP", "again\r\n");
  t.type("yy");
  ASSERT_TRUE(t.run(CreateReportFlow));
  EXPECT_TRUE(t.readFile("TESTER.DAT").starts_with("Pat "));
  // The held answers were stored before the build: the counter went from 4 to 5 and was written
  // back as the last line of TESTER.DAT.
  EXPECT_TRUE(t.readFile("TESTER.DAT").ends_with("\r\n 5 \r\n"));
  EXPECT_TRUE(t.readFile("PROGRAM.DAT").starts_with("Acme "));
  EXPECT_TRUE(t.readFile("DEV.DAT").starts_with("NEW ANSWER "));
  EXPECT_FALSE(t.app.state.testerUnsaved || t.app.state.programUnsaved);
  const std::string second = t.readFile("ZEPT.RPT");
  EXPECT_NE(second.find("\r\nName :                 Pat "), std::string::npos);
  EXPECT_NE(second.find("Report Submission Number: 5\r\n"), std::string::npos);
  // The first report was kept under its submission number as ZEPT.4 before the new ZEPT.RPT
  // replaced it.
  EXPECT_EQ(t.readFile("ZEPT.4"), report);
}

}  // namespace
}  // namespace travlex
