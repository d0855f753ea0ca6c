/*
 * Runs the F10 report flow (CreateReportFlow) end to end on a simulated PC and checks what it
 * leaves behind. Each test builds a FlowFixture, which seeds C:\ZEPT with TESTER.DAT, PROGRAM.DAT
 * and three one-line texts and paints a menu-like screen. It then queues the answer keys and runs
 * the flow once per F10. The checks read the recorded frames (prompts on row 18, colours, the
 * progress window), the files in the data directory, the counter line of TESTER.DAT, speaker
 * events and ticks. Most tests pin the numbering rule: the previous ZEPT.RPT moves to a free
 * ZEPT.n, and the new report gets a number above every number in use. When that cannot be done,
 * the previous report, the counter and the texts stay as they were.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/report_flow.h"
#include "support/frame_recorder.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

constexpr uint8_t kWindow = 0x87;        // ColorWindow: 7 on 8
constexpr uint8_t kWindowHilite = 0x8F;  // ColorWindowHilite: 15 on 8
// The two yes/no prompts; tests look for them on row 18 of a recorded frame, the first answered by
// the first queued key and the second by the next.
constexpr std::string_view kSure = "Are you sure? 'Y'es or 'N'o";
constexpr std::string_view kAnother = "Create another ZEPT REPORT? 'Y'es or 'N'o";

using test::Frame;

using test::FrameRecorder;

// Builds TESTER.DAT as 33 answer lines "T1" to "T33", each ending in CR LF, then the counter
// between spaces; TesterDat(2) ends "T33\r\n 2 \r\n". Tests compare whole files against this to
// tell whether a counter was stored.
std::string TesterDat(int counter) {
  std::string bytes;
  for (int k = 1; k <= 33; ++k) bytes += "T" + std::to_string(k) + "\r\n";
  return bytes + " " + std::to_string(counter) + " \r\n";
}

// Every file of C:\ZEPT with its bytes.
std::map<std::string, std::string> DataFiles(const test::TestPc& t) {
  // Snapshot of the data directory; a subdirectory is recorded as "<dir>" instead of being read,
  // so two snapshots compare equal only when no entry was added, removed or changed.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(t.zept)) {
    const std::string name = e.path().filename().string();
    files[name] = fs::is_directory(e.path()) ? "<dir>" : t.readFile(name);
  }
  return files;
}

// Returns the text from the label to the end of its line, without leading spaces or the CR LF, so
// ReportNumbered(3) gives "Report Submission Number: 3". With no CR LF after the label it gives
// the rest of the text, and with no label an empty string.
std::string SubmissionLine(const std::string& report) {
  const auto at = report.find("Report Submission Number:");
  if (at == std::string::npos) return {};
  return report.substr(at, report.find("\r\n", at) - at);
}

// Holds one simulated PC and a recorder built from it; t is declared before recorder, so it is
// constructed first and recorder{t} gets a live object.
struct FlowFixture {
  FlowFixture() {
    t.app.colors.ColorWindow = kWindow;
    t.app.colors.ColorWindowHilite = kWindowHilite;
    t.app.cfg.colorNumber[9] = 7;
    t.app.cfg.colorNumber[10] = 8;
    t.app.cfg.colorNumber[11] = 15;
    t.app.cfg.companyLines[0] = "Widget Works Inc.";
    t.app.cfg.DevLineCount = "NoDev";
    // The stored counter starts at 0, so a first report with no earlier archives is numbered 0.
    t.writeFile("TESTER.DAT", TesterDat(0));
    // The flow removes the texts after a successful report (PROBLEM.TMP is gone in
    // KeepsEveryEarlierReportUnderItsNumber), which is why writeFreeTexts rewrites one before each
    // further run.
    t.writeFile("PROGRAM.DAT", "Spreadsheet Pro\r\n");
    t.writeFile("PROBLEM.TMP", "It stops.\r\n");
    t.writeFile("CORRECT.TMP", "Save often.\r\n");
    t.writeFile("APPLIC.TMP", "Autosave.\r\n");
    // A menu-like screen to come back to.
    for (int r = 1; r <= 25; ++r) WriteAt(t.scr, "menu row " + std::to_string(r), r, 3, 0x1E);
    // Taken after painting, so screenRestored compares against the menu screen exactly,
    // kScreenBytes of video memory from the start of the buffer.
    screenBefore.assign(t.pc.video(), t.pc.video() + kScreenBytes);
  }
  // One F10 with the given answers; false when the program ended.
  bool run(std::string_view answers) {
    // Keys are queued before the flow starts and read in order: the first answers "Are you sure?",
    // the second "Create another".
    t.host.type(answers);
    try {
      // The same clock is set before every run.
      t.host.date = DateTime{1994, 3, 5, 9, 7, 4, 0};
      CreateReportFlow(t.app);
    } catch (const ProgramEnd&) {
      return false;
    }
    return true;
  }
  bool screenRestored() const {
    return std::equal(screenBefore.begin(), screenBefore.end(), t.pc.video());
  }
  void writeFreeTexts() {
    t.writeFile("PROBLEM.TMP", "Again.\r\n");
  }

  test::TestPc t;
  FrameRecorder recorder{t};
  Frame screenBefore;
};

// "n" to the first prompt must leave every file and the screen as they were and never open the
// progress window.
TEST(ReportFlow, NoToAreYouSureRestoresTheScreenAndChangesNoFile) {
  FlowFixture f;
  f.t.writeFile("ZEPT.RPT", "previous report\r\n");
  const auto filesBefore = DataFiles(f.t);

  EXPECT_TRUE(f.run("n"));

  EXPECT_TRUE(f.screenRestored());
  EXPECT_EQ(DataFiles(f.t), filesBefore);
  // Zero keys left shows that the flow read exactly the one key it was given.
  EXPECT_EQ(f.t.host.pendingKeys(), 0u);
  ASSERT_FALSE(f.t.pc.speaker.empty());
  EXPECT_EQ(f.t.pc.speaker.front(), SpeakerEvent::Click);
  const Frame* asked = f.recorder.find(kSure, 18);
  ASSERT_NE(asked, nullptr);
  const int column = FrameRecorder::column(*asked, kSure, 18);
  // The prompt row is in the window colour and the row above it in the hilite colour, at the
  // prompt's own column.
  EXPECT_EQ(FrameRecorder::attr(*asked, 18, column), kWindow);
  EXPECT_EQ(FrameRecorder::attr(*asked, 17, column), kWindowHilite);
  EXPECT_EQ(f.recorder.find("Creating ZEPT Report", 10), nullptr);
}

TEST(ReportFlow, ShowsTheProgressWindowAndAsksForAnother) {
  FlowFixture f;
  EXPECT_TRUE(f.run("yy"));

  const Frame* asked = f.recorder.find(kAnother, 18);
  ASSERT_NE(asked, nullptr);
  // "Creating ZEPT Report" is 20 characters, so substr(29, 20) is the whole title starting at
  // column 29.
  EXPECT_EQ(FrameRecorder::row(*asked, 10).substr(29, 20), "Creating ZEPT Report");
  EXPECT_EQ(FrameRecorder::attr(*asked, 10, 30), kWindow);
  // Header 12, tester 32, program 14, three one-line texts 4 each, the two
  // system sections 3 each (no DEV.DAT, no system files).
  const int lines = 76;
  // 12 + 32 + 14 + 3 × 4 + 2 × 3 = 76 lines; the label "Lines copied:  " is 15 characters, so the
  // count follows it within the 17 characters taken.
  EXPECT_EQ(FrameRecorder::row(*asked, 11).substr(29, 17), "Lines copied:  " + std::to_string(lines));
  EXPECT_EQ(FrameRecorder::attr(*asked, 11, 45), kWindowHilite);
  // The window's frame: rows 9 and 12, columns 27 and 53, in the hilite foreground.
  EXPECT_EQ(FrameRecorder::attr(*asked, 9, 27), kWindowHilite);
  EXPECT_EQ(FrameRecorder::attr(*asked, 12, 53), kWindowHilite);
  EXPECT_TRUE(f.screenRestored());
  // The report's two seconds, then the flow's own two.
  EXPECT_EQ(f.t.host.ticks(), 72u);
}

TEST(ReportFlow, KeepsEveryEarlierReportUnderItsNumber) {
  FlowFixture f;

  // No earlier ZEPT.RPT: nothing archived, the stored counter numbers the report.
  ASSERT_TRUE(f.run("yy"));
  // With no ZEPT.RPT to archive, the stored 0 numbers the report and TESTER.DAT is left byte for
  // byte as it was.
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.RPT")), "Report Submission Number: 0");
  EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(0));
  EXPECT_FALSE(f.t.exists("ZEPT.0"));

  // Report 0 becomes ZEPT.0, the counter goes to 1.
  f.writeFreeTexts();
  // The second run archives report 0 under its own number and stores 1, both in TESTER.DAT and in
  // app.state.
  ASSERT_TRUE(f.run("yy"));
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.0")), "Report Submission Number: 0");
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.RPT")), "Report Submission Number: 1");
  EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(1));
  EXPECT_EQ(f.t.app.state.SubmissionCounter, 1);

  // And so on: ZEPT.k holds report k.
  f.writeFreeTexts();
  ASSERT_TRUE(f.run("yy"));
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.1")), "Report Submission Number: 1");
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.RPT")), "Report Submission Number: 2");
  EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(2));
  // Earlier archives are never renamed or overwritten by later runs.
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.0")), "Report Submission Number: 0");
  EXPECT_FALSE(f.t.exists("PROBLEM.TMP"));
  EXPECT_TRUE(f.screenRestored());
}

// The first lines of a report that carries `number`.
std::string ReportNumbered(int number) {
  // Ten filler lines come first and the label is indented, so SubmissionLine has to find it inside
  // the text and not at a line start.
  std::string bytes;
  for (int k = 1; k <= 10; ++k) bytes += ".\r\n";
  return bytes + "                Report Submission Number: " + std::to_string(number) + "\r\n.\r\n";
}

// A counter that started again (TESTER.DAT made anew) never numbers a report
// with a number a report in \ZEPT already has.
TEST(ReportFlow, ANewNumberIsAboveEveryNumberUsed) {
  struct Case {
    std::string_view name;
    int counter;
    std::map<std::string, std::string> files;  // in C:\ZEPT before F10
    std::string archivedAs;                     // where ZEPT.RPT went, if there was one
    int number;                                 // of the new report, and the stored counter
  };
  // Traces: in the first case ZEPT.RPT carries 2, goes to ZEPT.2, and the new report is 3. With
  // both files at 4 and counter 4, ZEPT.4 is taken, so the report goes to ZEPT.5 and the new
  // number is 6. Lower-case zept.9 counts, giving 10. ZEPT.000, ZEPT.001, ZEPT.SCN, ZEPT.-0,
  // ZEPT.07 and ZEPT.1X do not count, so counter 2 stays the number.
  const Case cases[] = {
      {"counter 0, ZEPT.1 holds report 1, ZEPT.RPT report 2", 0,
       {{"ZEPT.1", ReportNumbered(1)}, {"ZEPT.RPT", ReportNumbered(2)}}, "ZEPT.2", 3},
      {"an archive above the counter and no ZEPT.RPT", 0, {{"ZEPT.7", "seven\r\n"}}, "", 8},
      {"a lower case archive name", 3, {{"zept.9", "nine\r\n"}}, "", 10},
      {"a counter above every number keeps going up", 10,
       {{"ZEPT.4", ReportNumbered(4)}, {"ZEPT.RPT", ReportNumbered(5)}}, "ZEPT.5", 11},
      {"a report whose number is taken moves to the first free name", 4,
       {{"ZEPT.4", ReportNumbered(4)}, {"ZEPT.RPT", ReportNumbered(4)}}, "ZEPT.5", 6},
      {"the swap and screen files are no archives", 2,
       {{"ZEPT.000", "swap"}, {"ZEPT.001", "swap"}, {"ZEPT.SCN", "screen"}, {"ZEPT.-0", "odd"},
        {"ZEPT.07", "odd"}, {"ZEPT.1X", "odd"}},
       "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case, so no file carries over between cases.
    FlowFixture f;
    f.t.writeFile("TESTER.DAT", TesterDat(c.counter));
    for (const auto& [name, bytes] : c.files) f.t.writeFile(name, bytes);
    ASSERT_TRUE(f.run("yy"));
    EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.RPT")), "Report Submission Number: " + std::to_string(c.number));
    EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(c.number));
    if (!c.archivedAs.empty()) {
      // The archive holds the old ZEPT.RPT unchanged.
      EXPECT_EQ(f.t.readFile(c.archivedAs), c.files.at("ZEPT.RPT"));
    }
    // Every other seeded file, archives and odd names alike, must be untouched.
    for (const auto& [name, bytes] : c.files) {
      if (name != "ZEPT.RPT") {
        EXPECT_EQ(f.t.readFile(name), bytes) << name;
      }
    }
  }
}

// Counter 4 with a directory named ZEPT.4: the old report moves to ZEPT.5, and 6 numbers the new
// one and is stored.
TEST(ReportFlow, ADirectoryOfTheArchiveNameCountsAsTaken) {
  FlowFixture f;
  f.t.writeFile("TESTER.DAT", TesterDat(4));
  f.t.writeFile("ZEPT.RPT", "report 4\r\n");
  fs::create_directory(f.t.zept / "ZEPT.4");
  ASSERT_TRUE(f.run("yy"));
  EXPECT_EQ(f.t.readFile("ZEPT.5"), "report 4\r\n");
  EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(6));
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.RPT")), "Report Submission Number: 6");
}

// Where the previous report cannot be moved away it must not be overwritten,
// and no number may be used twice.
void ExpectPreviousReportKept(FlowFixture& f, std::string_view message, const std::string& testerBefore) {
  // Checks the refusal message on row 18, an unchanged ZEPT.RPT, counter and texts, and that the
  // flow still reaches "Create another" and restores the screen.
  EXPECT_NE(f.recorder.find(message, 18), nullptr) << message;
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), "the previous report\r\n");
  EXPECT_EQ(f.t.readFile("TESTER.DAT"), testerBefore);
  EXPECT_TRUE(f.t.exists("PROBLEM.TMP") && f.t.exists("CORRECT.TMP") && f.t.exists("APPLIC.TMP"));
  EXPECT_NE(f.recorder.find(kAnother, 18), nullptr);
  EXPECT_TRUE(f.screenRestored());
}

constexpr std::string_view kNoNumberLeft = "No Submission Number left for a new ZEPT.RPT";

TEST(ReportFlow, AtTheLastNumberNoTwoReportsShareANumber) {
  struct Case {
    std::string_view name;
    int counter;
    std::vector<std::string_view> taken;
  };
  // 32767 is the highest number used. With counter 32767 the old report would need ZEPT.32767 and
  // the new one 32768, so each case must refuse. Taken names must keep their bytes.
  const Case cases[] = {
      {"the last number free", 32767, {}},
      {"the last number taken", 32767, {"ZEPT.32767"}},
      {"every number up to the last taken", 32765, {"ZEPT.32765", "ZEPT.32766", "ZEPT.32767"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowFixture f;
    f.t.writeFile("TESTER.DAT", TesterDat(c.counter));
    f.t.writeFile("ZEPT.RPT", "the previous report\r\n");
    for (std::string_view name : c.taken) f.t.writeFile(name, "kept\r\n");
    ASSERT_TRUE(f.run("yy"));
    ExpectPreviousReportKept(f, kNoNumberLeft, TesterDat(c.counter));
    for (std::string_view name : c.taken) EXPECT_EQ(f.t.readFile(name), "kept\r\n");
  }
}

// Counter 32766: the first run archives to ZEPT.32766 and numbers the new report 32767. The second
// run would need 32768, so it refuses without creating ZEPT.32767.
TEST(ReportFlow, TheNumberBeforeTheLastIsTheLastArchived) {
  FlowFixture f;
  f.t.writeFile("TESTER.DAT", TesterDat(32766));
  f.t.writeFile("ZEPT.RPT", "report 32766\r\n");
  ASSERT_TRUE(f.run("yy"));
  EXPECT_EQ(f.t.readFile("ZEPT.32766"), "report 32766\r\n");
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.RPT")), "Report Submission Number: 32767");
  const std::string last = f.t.readFile("ZEPT.RPT");

  f.writeFreeTexts();
  ASSERT_TRUE(f.run("yy"));
  EXPECT_NE(f.recorder.find(kNoNumberLeft, 18), nullptr);
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), last);
  EXPECT_FALSE(f.t.exists("ZEPT.32767"));
  EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(32767));
}

// TESTER.DAT read-only: the reports are still made, each with a number of
// its own, and each time the tester is told that the file is older.
TEST(ReportFlow, ACounterThatCannotBeStoredStillNumbersEveryReportOnce) {
  FlowFixture f;
  f.t.writeFile("TESTER.DAT", TesterDat(5));
  f.t.writeFile("ZEPT.RPT", "the previous report\r\n");
  // Sets the permissions to exactly owner and group read, removing every write bit on TESTER.DAT.
  fs::permissions(f.t.zept / "TESTER.DAT", fs::perms::owner_read | fs::perms::group_read);
  // The stored counter stays 5, yet each run gets the next number, 6, 7, then 8. The old report
  // moves to ZEPT.5, then each new report to its own number.
  for (int number = 6; number <= 8; ++number) {
    SCOPED_TRACE(number);
    // Clearing the frames makes find see only this run's message.
    f.recorder.frames.clear();
    f.writeFreeTexts();
    ASSERT_TRUE(f.run("yy"));
    EXPECT_NE(f.recorder.find("Unable to write TESTER.DAT File: the file on disk is older", 18), nullptr);
    EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.RPT")), "Report Submission Number: " + std::to_string(number));
    // The report still carries the tester answers read from the read-only file.
    EXPECT_NE(f.t.readFile("ZEPT.RPT").find("\r\nName :                 T1\r\n"), std::string::npos);
    EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(5));
    EXPECT_TRUE(f.screenRestored());
  }
  EXPECT_EQ(f.t.readFile("ZEPT.5"), "the previous report\r\n");
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.6")), "Report Submission Number: 6");
  EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.7")), "Report Submission Number: 7");
}

TEST(ReportFlow, AnArchiveNameTakenInAnyFormIsPassedOver) {
  struct Case {
    std::string_view name;
    std::function<void(const fs::path&)> take;
  };
  const Case cases[] = {
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("NOWHERE", p); }},
      {"a link to a directory", [](const fs::path& p) { fs::create_directory_symlink("/", p); }},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowFixture f;
    f.t.writeFile("TESTER.DAT", TesterDat(4));
    f.t.writeFile("ZEPT.RPT", "report 4\r\n");
    // Puts a non-regular entry at the name the old report would take (counter 4); each case must
    // archive to ZEPT.5 and number the new report 6.
    c.take(f.t.zept / "ZEPT.4");
    ASSERT_TRUE(f.run("yy"));
    EXPECT_EQ(f.t.readFile("ZEPT.5"), "report 4\r\n");
    EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(6));
    EXPECT_EQ(SubmissionLine(f.t.readFile("ZEPT.RPT")), "Report Submission Number: 6");
  }
}

TEST(ReportFlow, ATesterDatThatCannotBeReadIsNeverRewritten) {
  FlowFixture f;
  fs::remove(f.t.zept / "TESTER.DAT");
  // TESTER.DAT is replaced by a named pipe.
  ASSERT_EQ(::mkfifo((f.t.zept / "TESTER.DAT").c_str(), 0600), 0);
  f.t.writeFile("ZEPT.RPT", "the previous report\r\n");
  ASSERT_TRUE(f.run("yy"));
  EXPECT_NE(f.recorder.find("Unable to read TESTER.DAT File", 18), nullptr);
  // The path is still a pipe afterwards, so the flow did not replace it with a new file.
  EXPECT_EQ(fs::status(f.t.zept / "TESTER.DAT").type(), fs::file_type::fifo);
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), "the previous report\r\n");
  EXPECT_FALSE(f.t.exists("ZEPT.0"));
  EXPECT_TRUE(f.t.exists("PROBLEM.TMP"));
}

TEST(ReportFlow, ReadOnlyDataDirectoryKeepsThePreviousReport) {
  FlowFixture f;
  f.t.writeFile("ZEPT.RPT", "the previous report\r\n");
  fs::permissions(f.t.zept, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Probes whether the directory really refuses writes; when it does not, the probe is removed and
  // the test skipped.
  const bool writesStopped = !std::ofstream(f.t.zept / "PROBE").is_open();
  if (!writesStopped) {
    fs::remove(f.t.zept / "PROBE");
    GTEST_SKIP() << "a read-only directory does not stop this user's writes (root)";
  }
  ASSERT_TRUE(f.run("yy"));
  ExpectPreviousReportKept(f, "Unable to write TESTER.DAT File", TesterDat(0));
}

TEST(ReportFlow, AnEndOfFileMarkInsideTesterDatLosesNoAnswer) {
  FlowFixture f;
  std::string tester = TesterDat(2);
  // The string is split so the hex escape ends after 1A; "\x1A1" would read as one escape taking
  // the 1.
  tester.replace(0, 2, "T\x1A" "1");  // inside the first answer
  f.t.writeFile("TESTER.DAT", tester);
  f.t.writeFile("ZEPT.RPT", "report 2\r\n");
  ASSERT_TRUE(f.run("yy"));
  std::string expected = TesterDat(3);
  expected.replace(0, 2, "T\x1A" "1");
  // Only the counter changes; the mark byte stays in the rewritten file.
  EXPECT_EQ(f.t.readFile("TESTER.DAT"), expected);
  EXPECT_EQ(f.t.readFile("ZEPT.2"), "report 2\r\n");
  const std::string report = f.t.readFile("ZEPT.RPT");
  // The report shows a space where the mark was, and the last answer still reaches the report.
  EXPECT_NE(report.find("Name :                 T 1\r\n"), std::string::npos);
  EXPECT_NE(report.find("Other :   T32  Other Type :   T33\r\n"), std::string::npos);
}

TEST(ReportFlow, AReportFileThatCannotBeWrittenIsSaidAndTheTextsStay) {
  FlowFixture f;
  // A directory at ZEPT.RPT makes the report write fail.
  fs::create_directory(f.t.zept / "ZEPT.RPT");
  ASSERT_TRUE(f.run("yy"));
  const Frame* said = f.recorder.find("Unable to write ZEPT.RPT File", 18);
  ASSERT_NE(said, nullptr);
  EXPECT_NE(f.recorder.find(kAnother, 18), nullptr);
  EXPECT_TRUE(f.t.exists("PROBLEM.TMP") && f.t.exists("CORRECT.TMP") && f.t.exists("APPLIC.TMP"));
  EXPECT_EQ(f.t.readFile("TESTER.DAT"), TesterDat(0));
  EXPECT_TRUE(f.screenRestored());
}

TEST(ReportFlow, AnotherCopyHoldingTheDataDirectoryStopsTheReportAndSaysWhy) {
  FlowFixture f;
  f.t.writeFile("ZEPT.RPT", "the previous report\r\n");
  const auto before = DataFiles(f.t);
  // Another copy in the middle of its own read and write of \ZEPT.
  const int held = ::open(f.t.zept.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // A short lock wait lets the flow give up quickly instead of stalling the test.
  f.t.pc.dos.lockWaitMs = 20;
  ASSERT_TRUE(f.run("yy"));
  ::close(held);
  EXPECT_NE(f.recorder.find("C:\\ZEPT\\TESTER.DAT is in use by another copy of TRAVLEX.", 18), nullptr);
  // Nothing in the directory may differ from the snapshot.
  EXPECT_EQ(DataFiles(f.t), before) << "no number taken, nothing archived, no report made";
  EXPECT_TRUE(f.screenRestored());
}

TEST(ReportFlow, NormalModeEndsTheProgramWhenNoOtherReportIsWanted) {
  FlowFixture f;
  // Blink is turned off first, so the later check shows that the way out turns it back on.
  SetBlink(f.t.scr, false);
  EXPECT_FALSE(f.run("yn"));

  EXPECT_TRUE(f.t.exists("ZEPT.RPT"));
  std::string allSevenOnZero;
  // One "07" pair per column, 80 columns per row.
  for (int c = 1; c <= 80; ++c) allSevenOnZero += "07";
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(f.t.row(r), std::string(80, ' ')) << r;
    EXPECT_EQ(ScreenAttrs(f.t.pc, r), allSevenOnZero)
        << r;
  }
  EXPECT_TRUE(f.t.pc.blinkEnabled());
  EXPECT_TRUE(f.t.pc.cursorVisible());
  EXPECT_EQ(f.t.pc.cursorRow(), 0);
  EXPECT_EQ(f.t.pc.cursorColumn(), 0);
  // No second click on the way out.
  EXPECT_EQ(std::count(f.t.pc.speaker.begin(), f.t.pc.speaker.end(), SpeakerEvent::Click), 1);
}

TEST(ReportFlow, NormalModeYesGoesBackToTheMenuScreen) {
  FlowFixture f;
  // An upper-case Y counts as yes.
  EXPECT_TRUE(f.run("yY"));
  EXPECT_TRUE(f.screenRestored());
}

TEST(ReportFlow, ResidentModeReturnsWhateverTheAnswer) {
  for (std::string_view answers : {"yn", "yy"}) {
    SCOPED_TRACE(answers);
    FlowFixture f;
    // In resident mode the flow never ends the program, whatever the second answer.
    f.t.app.state.ResidentMode = true;
    EXPECT_TRUE(f.run(answers));
    EXPECT_TRUE(f.screenRestored());
    // The before-screen is compared at two pages past the start of video memory, 2 × kPageBytes
    // in.
    EXPECT_TRUE(std::equal(f.screenBefore.begin(), f.screenBefore.end(), f.t.pc.video() + 2 * kPageBytes))
        << "page 2 holds the screen from before F10";
    EXPECT_TRUE(f.t.exists("ZEPT.RPT"));
  }
}

}  // namespace
}  // namespace travlex
