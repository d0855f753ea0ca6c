// F10 stores ZEPT.MD beside ZEPT.RPT, keeps the previous one under the
// previous report's number, and never costs ZEPT.RPT a byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/report_flow.h"
#include "report/collected_facts.h"
#include "report/report.h"
#include "report/report_twin.h"
#include "support/frame_recorder.h"
#include "support/gfm.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

using test::Children;
using test::PlainText;

// One fixed clock for every run, so the reports built by the flow and by ReportWithoutTwin can
// match byte for byte.
constexpr DateTime kNow{1994, 3, 5, 9, 7, 4, 0};
// The SHA-256 of the three bytes "abc", the content WriteInputs gives SPRO.EXE.
constexpr std::string_view kSha256OfAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Thirty-three answer lines, T1 to T33, then the counter between blanks; TesterDat(2) ends with "
// 2 \r\n", and the first report is number 0 from TesterDat(0).
std::string TesterDat(int counter) {
  std::string bytes;
  for (int k = 1; k <= 33; ++k) bytes += "T" + std::to_string(k) + "\r\n";
  return bytes + " " + std::to_string(counter) + " \r\n";
}

// PROGRAM.DAT's second line names C:\APPS\SPRO.EXE, and the host file APPS/SPRO.EXE gives it
// content on the drive, so the twin can hash it.
void WriteInputs(test::TestPc& t, int counter) {
  t.writeFile("TESTER.DAT", TesterDat(counter));
  t.writeFile("PROGRAM.DAT", "Spreadsheet Pro\r\nC:\\APPS\\SPRO.EXE\r\n");
  t.writeFile("PROBLEM.TMP", "It stops.\r\n");
  test::WriteHostFile(t.drive.path() / "APPS/SPRO.EXE", "abc");
}

// The session's fact sources pointed at a fake root for one test.
struct FakeFacts {
  // The current sources are saved first and the destructor puts them back, so later tests see the
  // real ones; root is built before this body runs, so root.path() is usable here.
  FakeFacts() {
    saved = SessionFactSources();
    test::WriteHostFile(root.path() / "etc/os-release", "PRETTY_NAME=\"Test OS 1\"\n");
    // environment finds no value for any name, so only os-release and version reach the facts.
    SessionFactSources() = FactSources{.root = root.path(),
                                       .environment = [](std::string_view) { return std::optional<std::string>(); },
                                       .version = "9.9"};
  }
  ~FakeFacts() { SessionFactSources() = saved; }
  test::TempDir root;
  FactSources saved;
};

struct Flow {
  // The colors, company line and "NoDev" match the arguments ReportWithoutTwin passes to
  // BuildReport, so the two ZEPT.RPT files must be equal; facts is declared first, so the fake
  // sources are in place before the TestPc exists and are restored after it is gone.
  Flow() {
    t.app.colors.ColorWindow = 0x87;
    t.app.colors.ColorWindowHilite = 0x8F;
    t.app.cfg.companyLines[0] = "Widget Works Inc.";
    t.app.cfg.DevLineCount = "NoDev";
    WriteInputs(t, 0);
  }
  void run() {
    // Two "y" answers are queued for the flow's questions before each run.
    t.host.type("yy");
    t.host.date = kNow;
    CreateReportFlow(t.app);
  }
  // Messages are looked for on row 18 of any recorded frame.
  bool said(std::string_view text) const { return recorder.find(text, 18) != nullptr; }
  // A successful twin must go unmentioned, so any row of any frame naming ZEPT.MD counts.
  bool saidAnythingAboutTheTwin() const {
    for (const test::Frame& f : recorder.frames) {
      for (int r = 1; r <= 25; ++r) {
        if (test::FrameRecorder::row(f, r).find("ZEPT.MD") != std::string::npos) return true;
      }
    }
    return false;
  }

  FakeFacts facts;
  test::TestPc t;
  test::FrameRecorder recorder{t};
};

// The report the builder alone makes of the same inputs.
std::string ReportWithoutTwin(int counter) {
  test::TestPc t;
  WriteInputs(t, counter);
  t.app.cfg.DevLineCount = "NoDev";
  // BuildReport alone writes ZEPT.RPT, with no twin, from the same inputs and clock.
  BuildReport(t.app, 0x8F, 0x87, "Widget Works Inc.", "NoDev", kNow);
  return t.readFile("ZEPT.RPT");
}

TEST(MarkdownTwin, EveryReportGetsItsTwinAndThePreviousOneKeepsItsNumber) {
  Flow f;
  f.run();
  const std::string firstReport = f.t.readFile("ZEPT.RPT");
  // The twin costs ZEPT.RPT nothing: the report equals the one BuildReport alone makes.
  EXPECT_EQ(firstReport, ReportWithoutTwin(0));
  const std::string firstTwin = f.t.readFile("ZEPT.MD");
  EXPECT_EQ(firstTwin.substr(0, firstTwin.find('\n')), "Spreadsheet Pro");
  const test::GfmDocument doc = test::ParseGfm(firstTwin);
  // The second block of the parsed twin is its submission line.
  EXPECT_EQ(PlainText(Children(doc.get())[1]),
            "Submission number 0, created 03-05-1994 at 09:07:04 for Widget Works Inc.");
  std::map<std::string, std::string> collected;
  // Each table row maps its first cell's text to its second's.
  for (cmark_node* row : test::NodesOfType(doc.get(), "table_row")) {
    const std::vector<cmark_node*> cells = Children(row);
    collected[PlainText(cells[0])] = PlainText(cells[1]);
  }
  EXPECT_EQ(collected["Executable SHA-256"], kSha256OfAbc);
  EXPECT_EQ(collected["Operating system"], "Test OS 1");
  EXPECT_EQ(collected["TRAVLEX version"], "9.9");
  EXPECT_NE(firstTwin.find("## Problem description\n\nIt stops."), std::string::npos);

  // The second run moves the previous report to ZEPT.0 and its twin to ZEP00000.MD, both named by
  // the previous number 0, and builds report 1.
  WriteInputs(f.t, 1);
  f.t.writeFile("TESTER.DAT", TesterDat(0));
  f.run();
  EXPECT_EQ(f.t.readFile("ZEPT.0"), firstReport);
  EXPECT_EQ(f.t.readFile("ZEP00000.MD"), firstTwin);
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), ReportWithoutTwin(1));
  EXPECT_NE(f.t.readFile("ZEPT.MD").find("Submission number 1,"), std::string::npos);
  // The archived twin goes unmentioned too.
  EXPECT_FALSE(f.saidAnythingAboutTheTwin());
}

TEST(MarkdownTwin, ATwinThatCannotBeWrittenIsSaidAndTheReportStays) {
  Flow f;
  f.t.pc.dos.fault = {.failAt = 2, .only = DosOp::Create};  // ZEPT.RPT's new file, then ZEPT.MD's
  f.run();
  EXPECT_TRUE(f.said("Unable to write ZEPT.MD File"));
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), ReportWithoutTwin(0));
  EXPECT_FALSE(f.t.exists("ZEPT.MD"));
  EXPECT_TRUE(f.said("Create another ZEPT REPORT? 'Y'es or 'N'o"));
}

TEST(MarkdownTwin, ADirectoryNamedZeptMdIsNeitherMovedNorReplaced) {
  Flow f;
  // A directory in ZEPT.MD's place cannot be archived; it is left as it is, and the report is
  // still written.
  fs::create_directory(f.t.zept / "ZEPT.MD");
  f.run();
  EXPECT_TRUE(f.said("Unable to keep the previous ZEPT.MD File"));
  EXPECT_TRUE(fs::is_directory(f.t.zept / "ZEPT.MD"));
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), ReportWithoutTwin(0));
}

TEST(MarkdownTwin, ATakenArchiveNameKeepsBothOldFilesAndIsSaid) {
  Flow f;
  f.run();
  const std::string firstTwin = f.t.readFile("ZEPT.MD");
  // The archive name for report 0 is already taken, so the previous twin cannot be moved.
  f.t.writeFile("ZEP00000.MD", "kept\n");
  WriteInputs(f.t, 0);
  f.run();
  EXPECT_TRUE(f.said("Unable to keep the previous ZEPT.MD File"));
  EXPECT_EQ(f.t.readFile("ZEP00000.MD"), "kept\n");
  // ZEPT.MD still holds the first twin, because the new twin is not written over it, while
  // ZEPT.RPT is the new report 1.
  EXPECT_EQ(f.t.readFile("ZEPT.MD"), firstTwin);
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), ReportWithoutTwin(1));
}

TEST(MarkdownTwin, ThePreviousTwinGoesWhereThePreviousReportWent) {
  // An older ZEPT.9 lifts the new number to 10; report 2 keeps its own number.
  Flow f;
  WriteInputs(f.t, 2);
  f.run();
  const std::string secondTwin = f.t.readFile("ZEPT.MD");
  f.t.writeFile("ZEPT.9", "an older report\r\n");
  WriteInputs(f.t, 2);
  f.run();
  // ZEPT.2 holds report 2, and its twin takes the same number as ZEP00002.MD; no ZEP00009.MD
  // appears for the older ZEPT.9.
  EXPECT_NE(f.t.readFile("ZEPT.2").find("Report Submission Number: 2"), std::string::npos);
  EXPECT_NE(f.t.readFile("ZEPT.MD").find("Submission number 10,"), std::string::npos);
  EXPECT_EQ(f.t.readFile("ZEP00002.MD"), secondTwin);
  EXPECT_FALSE(f.t.exists("ZEP00009.MD"));
}

TEST(MarkdownTwin, AReportTooLargeToReadBackIsSaidAndKept) {
  Flow f;
  // Sparse: the system file costs no disk, the report streams it whole.
  const fs::path autoexec = f.t.drive.path() / "AUTOEXEC.BAT";
  test::WriteHostFile(autoexec, "");
  // One byte over kLargestTwinSource makes the report too large to read back for the twin.
  fs::resize_file(autoexec, kLargestTwinSource + 1);
  f.run();
  EXPECT_GT(fs::file_size(f.t.zept / "ZEPT.RPT"), kLargestTwinSource);
  EXPECT_TRUE(f.said("Unable to write ZEPT.MD File"));
  EXPECT_FALSE(f.t.exists("ZEPT.MD"));
}

TEST(MarkdownTwin, AnEmptyReportOfMissingDataMakesNoTwin) {
  Flow f;
  fs::remove(f.t.zept / "PROGRAM.DAT");
  f.run();
  // Without PROGRAM.DAT the report is empty, and an empty report gets no twin and no message.
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), "");
  EXPECT_FALSE(f.t.exists("ZEPT.MD"));
  EXPECT_FALSE(f.saidAnythingAboutTheTwin());
}

TEST(MarkdownTwin, ArchiveNamesAreDosNamesForEveryNumber) {
  const std::map<int, std::string> names = {
      {0, "ZEP00000.MD"}, {7, "ZEP00007.MD"}, {32766, "ZEP32766.MD"}, {-1, "ZE-00001.MD"}, {-32769, "ZE-32769.MD"}};
  for (const auto& [number, name] : names) EXPECT_EQ(MarkdownArchiveName(number), name);
}

}  // namespace
}  // namespace travlex
