/*
 * Tests BuildReport, which writes ZEPT.RPT from the data directory's TESTER.DAT, PROGRAM.DAT and
 * DEV.DAT, the three .TMP free texts, and AUTOEXEC.BAT and CONFIG.SYS from the drive's root.
 * Expected reports are written as "$"-ended raw text, turned into CR LF lines by Crlf and put
 * together section by section with Join. ReportFixture sets four instruction lines and writes
 * every input, and build runs the builder with a fixed clock, company and pair of attributes. The
 * tests compare whole reports byte for byte and check the line counter and the timed messages on
 * row 18. They also check that failed builds keep the free texts and the earlier report, and that
 * huge inputs stay within bounded memory. The stamp, developer count and coprocessor helpers are
 * tested alone.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "report/report.h"
#include "support/frame_recorder.h"
#include "support/test_pc.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

// Texts below end each line with "$" so that trailing blanks stay visible;
// "$\n" stands for CR LF.
std::string Crlf(std::string_view text) {
  // The leading newline is dropped so that raw literals can start on their own line. Only "$"
  // directly before LF becomes CR LF, so "a$\nb" gives "a\r\nb", while a lone "$" or a lone LF is
  // kept as is.
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Counts non-overlapping CR LF pairs, so a last line without its end is not counted. For example,
// "a\r\nb\r\nc" gives 2.
int LineCount(std::string_view bytes) {
  int n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos; at = bytes.find("\r\n", at + 2)) ++n;
  return n;
}

// ---- Input files ----

constexpr std::string_view kTesterDat = R"(
Mary Smith                              $
12 Elm Street$
Springfield, IL 62701$
(217)555-0100$
X$
(217)555-0199$
Y$
(   )   -    $
5$
Acme PC$
Phoenix             $
03-15-93$
4  $
EMM386 4.45$
4$
1$
120 $
Conner IDE$
 $
NEC$
ATI$
MS-DOS 6.0$
$
X$
Hayes 2400$
X$
Logitech$
 $
$
 $
$
X$
SCSI card$
 7 $
)";

// PROGRAM.DAT as the form stores it. In the report, frequency "3" becomes its word and the 8-wide
// size is followed by " bytes".
constexpr std::string_view kProgramDat = R"(
Spreadsheet Pro$
C:\APPS\SPRO.EXE$
123456  $
3 /5 /94$
9 :5 $
X$
 $
X$
 $
3$
Crashes when saving a file$
)";

// Only the first devLineCount answers are used, so the twentieth line never appears in a report
// built with a count of 2.
constexpr std::string_view kDevDat = R"(
LASERJET 4$
YES, TWICE$
$
$
$
$
$
$
$
$
$
$
$
$
$
$
$
$
$
NOT ASKED$
)";

// The empty second line must come out as "." in the report.
constexpr std::string_view kProblemTmp = "The program stops when I save.\r\n\r\nIt happens every time.\r\n";
constexpr std::string_view kCorrectTmp = "Save to another drive.\r\n";
constexpr std::string_view kApplicTmp = "Add an autosave.\r\n";
constexpr std::string_view kAutoexecBat = "@ECHO OFF\r\nPATH C:\\DOS;C:\\APPS\r\n";
constexpr std::string_view kConfigSys = "FILES=30\r\nBUFFERS=20\r\n";

// ---- Expected report pieces, written from the report layout ----

// "#" stands for the submission number.
constexpr std::string_view kHeadLayout = R"(
.$
.$
.$
.$
.$
                             ZEPT TEST REPORT$
                  TRAVLEX (C) Copyright Ombrel Software 1993, 1994$
.$
                For: Widget Works Inc.$
                Report Created : 03-05-1994   Time : 09:07:05$
                Report Submission Number: #$
.$
)";

// Replaces the first "#" with the submission number: "7" for the full fixture, "0" for the
// one-line TESTER.DAT case.
std::string Head(std::string_view submission) {
  std::string head(kHeadLayout);
  head.replace(head.find('#'), 1, submission);
  return head;
}

// Math Coprocessor shows 80387 here and also in kShortTester, whose TESTER.DAT has only one line,
// so that value does not come from TESTER.DAT.
constexpr std::string_view kTester = R"(
----- TESTER INFORMATION: -----$
.$
Name :                 Mary Smith                              $
Address :              12 Elm Street$
City, State, and Zip : Springfield, IL 62701$
Home Phone :           (217)555-0100$
Home Phone Can Call :  X$
Work Phone :           (217)555-0199$
Work Phone Can Call :  Y$
Fax Phone :            (   )   -    $
System Type :      80386SX$
System Make :      Acme PC$
System BIOS :      Phoenix             $
System BIOS Date : 03-15-93$
Math Coprocessor :    80387$
System Memory :    4   meg$
System Memory Manager : EMM386 4.45$
'A' Floppy Drive Size : 3.5 DD $
'B' Floppy Drive Size : None   $
Harddrive Size :     120  meg$
Harddrive Type :     Conner IDE$
Monitor Type :       $
Monitor Maker :      NEC$
Monitor Card Maker : ATI$
Operating System :   MS-DOS 6.0$
File Compression :   $
Modem :   X  Modem Type :   Hayes 2400$
Mouse :   X  Mouse Type :   Logitech$
Fax :        Fax Type :     $
Scanner :    Scanner Type : $
Other :   X  Other Type :   SCSI card$
.$
)";

// Empty check answers keep their blank in a fixed column. No "." follows the description because
// each next section begins with its own.
constexpr std::string_view kProgram = R"(
----- PROGRAM INFORMATION: -----$
.$
Application Name :  Spreadsheet Pro$
Program Name :      C:\APPS\SPRO.EXE$
Program File Size : 123456   bytes$
Program File Creation Date : 3 /5 /94$
Program File Creation Time : 9 :5 $
Tried Without AUTOEXEC.BAT : X$
Tried Without CONFIG.SYS :    $
Occurs in Windows :          X$
Occurs in OS/2 :              $
Occurs :                     Occassionally$
General Bug Description :$
Crashes when saving a file$
)";

// Each instruction line is written as set, 40 wide, followed on the next line by its answer.
constexpr std::string_view kDevTwo = R"(
.$
.$
----- SPECIAL DEVELOPER INFORMATION: -----$
.$
Which printer did you use?              $
LASERJET 4$
Did the crash repeat?                   $
YES, TWICE$
.$
)";

// Four answers asked of a DEV.DAT that holds two; questions 3 and 4 are the
// instruction lines as stored (a placeholder, and a blank line).
constexpr std::string_view kDevFourOfTwo = R"(
.$
.$
----- SPECIAL DEVELOPER INFORMATION: -----$
.$
Which printer did you use?              $
LASERJET 4$
Did the crash repeat?                   $
YES, TWICE$
XCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXC$
.$
.$
.$
.$
)";

// Written when no question is asked or DEV.DAT is empty. A missing DEV.DAT writes nothing at all.
constexpr std::string_view kDevNone = ".$\n";

constexpr std::string_view kProblem = R"(
.$
----- PROBLEM DESCRIPTION: -----$
.$
The program stops when I save.$
.$
It happens every time.$
)";
// The "Alone" pieces are a section heading with no copied text, used when its input file is
// missing.
constexpr std::string_view kProblemAlone = R"(
.$
----- PROBLEM DESCRIPTION: -----$
.$
)";
constexpr std::string_view kCorrect = R"(
.$
----- CORRECTIVE ACTION: -----$
.$
Save to another drive.$
)";
constexpr std::string_view kCorrectAlone = R"(
.$
----- CORRECTIVE ACTION: -----$
.$
)";
constexpr std::string_view kApplic = R"(
.$
----- APPLICATION RECOMMENDATION: -----$
.$
Add an autosave.$
)";
constexpr std::string_view kApplicAlone = R"(
.$
----- APPLICATION RECOMMENDATION: -----$
.$
)";
constexpr std::string_view kAutoexec = R"(
.$
----- AUTOEXEC.BAT file: -----$
.$
@ECHO OFF$
PATH C:\DOS;C:\APPS$
)";
constexpr std::string_view kAutoexecAlone = R"(
.$
----- AUTOEXEC.BAT file: -----$
.$
)";
// Only a present CONFIG.SYS is followed by the end-of-report lines. kConfigAlone stops after its
// heading.
constexpr std::string_view kConfig = R"(
.$
----- CONFIG.SYS file: -----$
.$
FILES=30$
BUFFERS=20$
.$
.$
------------------------ END OF REPORT ------------------------$
)";
constexpr std::string_view kConfigAlone = R"(
.$
----- CONFIG.SYS file: -----$
.$
)";

// TESTER.DAT and PROGRAM.DAT of one line each: every other value is empty.
constexpr std::string_view kShortTester = R"(
----- TESTER INFORMATION: -----$
.$
Name :                 Mary Smith$
Address :              $
City, State, and Zip : $
Home Phone :           $
Home Phone Can Call :  $
Work Phone :           $
Work Phone Can Call :  $
Fax Phone :            $
System Type :      $
System Make :      $
System BIOS :      $
System BIOS Date : $
Math Coprocessor :    80387$
System Memory :     meg$
System Memory Manager : $
'A' Floppy Drive Size : $
'B' Floppy Drive Size : $
Harddrive Size :      meg$
Harddrive Type :     $
Monitor Type :       $
Monitor Maker :      $
Monitor Card Maker : $
Operating System :   $
File Compression :   $
Modem :     Modem Type :   $
Mouse :     Mouse Type :   $
Fax :       Fax Type :     $
Scanner :   Scanner Type : $
Other :     Other Type :   $
.$
)";
constexpr std::string_view kShortProgram = R"(
----- PROGRAM INFORMATION: -----$
.$
Application Name :  Spreadsheet Pro$
Program Name :      $
Program File Size :  bytes$
Program File Creation Date : $
Program File Creation Time : $
Tried Without AUTOEXEC.BAT : $
Tried Without CONFIG.SYS :   $
Occurs in Windows :          $
Occurs in OS/2 :             $
Occurs :                     $
General Bug Description :$
.$
)";

// Converts each piece with Crlf and concatenates them in the order given.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string all;
  for (std::string_view p : parts) all += Crlf(p);
  return all;
}

// The report of the fixture's files as they stand.
std::string FullReport() {
  // Matches the fixture untouched, built with the default count "    2".
  return Join({Head("7"), kTester, kProgram, kDevTwo, kProblem, kCorrect, kApplic, kAutoexec, kConfig});
}

// ---- Fixture ----

constexpr uint8_t kTextAttr = 0x8F;   // ColorWindowHilite as delivered
// Message text and counter digits use kTextAttr, while message frames use kFrameAttr.
constexpr uint8_t kFrameAttr = 0x87;  // ColorWindow as delivered
// The last member is hundredths of a second: 50 rounds 09:07:04 up to 09:07:05.
constexpr DateTime kNow{1994, 3, 5, 9, 7, 4, 50};
constexpr std::string_view kCompany = "Widget Works Inc.";

// Widens to 40 columns, the width the developer section prints instruction lines at.
std::string Padded(std::string_view text) {
  std::string line(text);
  line.resize(40, ' ');
  return line;
}

using test::FrameRecorder;

struct ReportFixture {
  ReportFixture() {
    t.app.cfg.InstructionLine[0].text = Padded("Which printer did you use?");
    t.app.cfg.InstructionLine[1].text = Padded("Did the crash repeat?");
    t.app.cfg.InstructionLine[2].text = "XCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXCXC";
    t.app.cfg.InstructionLine[3].text = Padded("");
    t.writeFile("TESTER.DAT", Crlf(kTesterDat));
    t.writeFile("PROGRAM.DAT", Crlf(kProgramDat));
    t.writeFile("DEV.DAT", Crlf(kDevDat));
    t.writeFile("PROBLEM.TMP", kProblemTmp);
    t.writeFile("CORRECT.TMP", kCorrectTmp);
    t.writeFile("APPLIC.TMP", kApplicTmp);
    test::WriteHostFile(t.drive.path() / "AUTOEXEC.BAT", kAutoexecBat);
    test::WriteHostFile(t.drive.path() / "CONFIG.SYS", kConfigSys);
  }
  // Returns BuildReport's result: true when ZEPT.RPT was written, false when the build stopped
  // with a message.
  bool build(std::string_view devLineCount = "    2") {
    return BuildReport(t.app, kTextAttr, kFrameAttr, kCompany, devLineCount, kNow);
  }
  // remove deletes from the data directory, while removeSystemFile deletes from the drive root.
  void remove(std::string_view name) { fs::remove(t.zept / std::string(name)); }
  void removeSystemFile(std::string_view name) { fs::remove(t.drive.path() / std::string(name)); }
  // After a successful build none of the three .TMP files may remain. After a stopped one,
  // allFreeTextsLeft requires all three.
  bool anyFreeTextLeft() const {
    return t.exists("PROBLEM.TMP") || t.exists("CORRECT.TMP") || t.exists("APPLIC.TMP");
  }
  bool allFreeTextsLeft() const {
    return t.exists("PROBLEM.TMP") && t.exists("CORRECT.TMP") && t.exists("APPLIC.TMP");
  }

  // t is declared before recorder, so it is constructed first and the recorder is built from a
  // finished TestPc.
  test::TestPc t;
  FrameRecorder recorder{t};
};

// ---- Complete reports ----

struct ReportCase {
  std::string_view name;
  std::function<void(ReportFixture&)> setup;
  // Passed to BuildReport as text, for example "    2", "NoDev" or "  2.5".
  std::string_view devLineCount;
  std::string expected;
};

std::vector<ReportCase> CompleteCases() {
  const auto body = [](std::string_view dev, std::string_view problem, std::string_view correct,
                       std::string_view applic, std::string_view autoexec, std::string_view config) {
    return Join({Head("7"), kTester, kProgram, dev, problem, correct, applic, autoexec, config});
  };
  const auto none = [](ReportFixture&) {};
  // Each case changes the fixture and names the exact report expected.
  return {
      {"all files present", none, "    2",
       body(kDevTwo, kProblem, kCorrect, kApplic, kAutoexec, kConfig)},
      {"no PROBLEM.TMP", [](ReportFixture& f) { f.remove("PROBLEM.TMP"); }, "    2",
       body(kDevTwo, kProblemAlone, kCorrect, kApplic, kAutoexec, kConfig)},
      {"no CORRECT.TMP", [](ReportFixture& f) { f.remove("CORRECT.TMP"); }, "    2",
       body(kDevTwo, kProblem, kCorrectAlone, kApplic, kAutoexec, kConfig)},
      {"no APPLIC.TMP", [](ReportFixture& f) { f.remove("APPLIC.TMP"); }, "    2",
       body(kDevTwo, kProblem, kCorrect, kApplicAlone, kAutoexec, kConfig)},
      {"no AUTOEXEC.BAT", [](ReportFixture& f) { f.removeSystemFile("AUTOEXEC.BAT"); }, "    2",
       body(kDevTwo, kProblem, kCorrect, kApplic, kAutoexecAlone, kConfig)},
      {"no CONFIG.SYS ends after its heading",
       [](ReportFixture& f) { f.removeSystemFile("CONFIG.SYS"); }, "    2",
       body(kDevTwo, kProblem, kCorrect, kApplic, kAutoexec, kConfigAlone)},
      {"no DEV.DAT writes no developer lines", [](ReportFixture& f) { f.remove("DEV.DAT"); },
       "    2", body("", kProblem, kCorrect, kApplic, kAutoexec, kConfig)},
      {"NoDev with DEV.DAT leaves one blank line", none, "NoDev",
       body(kDevNone, kProblem, kCorrect, kApplic, kAutoexec, kConfig)},
      {"empty DEV.DAT leaves one blank line", [](ReportFixture& f) { f.t.writeFile("DEV.DAT", ""); },
       "    2", body(kDevNone, kProblem, kCorrect, kApplic, kAutoexec, kConfig)},
      {"a count above the answers in DEV.DAT",
       [](ReportFixture& f) { f.t.writeFile("DEV.DAT", "LASERJET 4\r\nYES, TWICE\r\n"); }, "    4",
       body(kDevFourOfTwo, kProblem, kCorrect, kApplic, kAutoexec, kConfig)},
      {"a count of 2.5 rounds to the even 2", none, "  2.5",
       body(kDevTwo, kProblem, kCorrect, kApplic, kAutoexec, kConfig)},
      {"input files come from the data directory wherever the current directory is",
       [](ReportFixture& f) {
         // Decoy TESTER.DAT and PROBLEM.TMP in the root, which is then made current. The report
         // must still come from the data directory.
         test::WriteHostFile(f.t.drive.path() / "TESTER.DAT", "decoy\r\n");
         test::WriteHostFile(f.t.drive.path() / "PROBLEM.TMP", "decoy\r\n");
         // An ASSERT failing inside this lambda records the failure and returns from the lambda
         // only.
         ASSERT_EQ(ChangeDir(f.t.scr, "C:\\"), 0);
       },
       "    2", body(kDevTwo, kProblem, kCorrect, kApplic, kAutoexec, kConfig)},
      {"short data files give empty values",
       [](ReportFixture& f) {
         // One-line data files with every other input removed give empty values and the submission
         // number 0.
         f.t.writeFile("TESTER.DAT", "Mary Smith\r\n");
         f.t.writeFile("PROGRAM.DAT", "Spreadsheet Pro\r\n");
         for (auto name : {"DEV.DAT", "PROBLEM.TMP", "CORRECT.TMP", "APPLIC.TMP"}) f.remove(name);
         f.removeSystemFile("AUTOEXEC.BAT");
         f.removeSystemFile("CONFIG.SYS");
       },
       "    2",
       Join({Head("0"), kShortTester, kShortProgram, kProblemAlone, kCorrectAlone, kApplicAlone,
             kAutoexecAlone, kConfigAlone})},
  };
}

TEST(ReportBuilder, WritesTheWholeReportByteForByte) {
  for (const ReportCase& c : CompleteCases()) {
    SCOPED_TRACE(c.name);
    ReportFixture f;
    c.setup(f);
    // Read before building, to show the builder leaves both data files unchanged.
    const std::string testerBefore = f.t.readFile("TESTER.DAT");
    const std::string programBefore = f.t.readFile("PROGRAM.DAT");

    EXPECT_TRUE(f.build(c.devLineCount));

    EXPECT_EQ(f.t.readFile("ZEPT.RPT"), c.expected);
    EXPECT_FALSE(f.anyFreeTextLeft());
    EXPECT_EQ(f.t.readFile("TESTER.DAT"), testerBefore);
    EXPECT_EQ(f.t.readFile("PROGRAM.DAT"), programBefore);
    // The builder waits 36 ticks after writing the report.
    EXPECT_EQ(f.t.host.ticks(), 36u) << "two seconds' wait at the end";
    // No "Missing" message may appear on row 18 in any complete case.
    EXPECT_TRUE(f.recorder.find("Missing", 18) == nullptr);
  }
}

TEST(ReportBuilder, ReplacesAnEarlierReportFile) {
  ReportFixture f;
  // The 100000-byte earlier file must leave no tail after the shorter new report.
  f.t.writeFile("ZEPT.RPT", std::string(100000, 'x'));
  EXPECT_TRUE(f.build());
  EXPECT_EQ(f.t.readFile("ZEPT.RPT"), FullReport());
}

TEST(ReportBuilder, CountsTheLinesOnTheScreenUpToTheTotal) {
  ReportFixture f;
  // The label ends at column 43, so the count with its leading blank starts at column 44.
  WriteAt(f.t.scr, "Lines copied:", 11, 30, kFrameAttr);
  EXPECT_TRUE(f.build());
  const int total = LineCount(FullReport());
  const std::string shown = " " + std::to_string(total);
  // "Lines copied: " is 14 characters, and the count shown equals the number of CR LF lines in the
  // report.
  EXPECT_EQ(f.t.text(11, 30, 14 + static_cast<int>(shown.size())), "Lines copied: " + shown);
  for (int c = 44; c < 44 + static_cast<int>(shown.size()); ++c) EXPECT_EQ(f.t.attr(11, c), kTextAttr);
  // While the build waits at its end the count already stands there.
  ASSERT_FALSE(f.recorder.frames.empty());
  // Column 45 holds the count's first digit in the last recorded frame, while the build waits at
  // its end.
  EXPECT_EQ(FrameRecorder::attr(f.recorder.frames.back(), 11, 45), kTextAttr);
}

// A settings text patched with a line break or an end-of-file mark still
// makes one report line each.
TEST(ReportBuilder, ControlCharactersOfSettingsTextsBreakNoLine) {
  ReportFixture f;
  // CR, LF and Ctrl-Z each become one blank, so this text gives "Which printer was it? ". A text
  // of breaks alone is blank and prints as ".".
  f.t.app.cfg.InstructionLine[0].text = "Which\rprinter\nwas it?\x1A";
  f.t.app.cfg.InstructionLine[1].text = "\r\n";
  // In the company text, CR LF gives two blanks.
  ASSERT_TRUE(BuildReport(f.t.app, kTextAttr, kFrameAttr, "Widget\nWorks\r\nInc.", "    2", kNow));
  const std::string report = f.t.readFile("ZEPT.RPT");
  EXPECT_NE(report.find("\r\n                For: Widget Works  Inc.\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nWhich printer was it? \r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nLASERJET 4\r\n.\r\nYES, TWICE\r\n"), std::string::npos)
      << "a text of breaks alone is blank";
  // Each CR must have an LF after it and each LF a CR before it, and the CR and LF counts must be
  // equal.
  std::size_t crs = 0;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\r') {
      ++crs;
      EXPECT_EQ(report[i + 1], '\n') << "at " << i;
    } else if (report[i] == '\n') {
      EXPECT_EQ(report[i - 1], '\r') << "bare LF at " << i;
    }
  }
  EXPECT_EQ(report.find('\x1A'), std::string::npos);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), static_cast<long>(crs));
}

TEST(ReportBuilder, UsesTheTextAndLineBreaksOfEveryKind) {
  ReportFixture f;
  // Bare LF and CR endings, a blank-only line, no ending on the last line,
  // an end-of-file mark inside the text (a blank in the report, nothing
  // after it lost) and one at its end (dropped).
  f.t.writeFile("PROBLEM.TMP", "one\ntwo\rthree\r\n   \r\nfour");
  // The inner Ctrl-Z joins "and" and "after" with a blank. The one after the last CR LF adds no
  // line.
  f.t.writeFile("CORRECT.TMP", "kept\r\nand\x1A" "after\r\nlast\r\n\x1A");
  EXPECT_TRUE(f.build());
  const std::string report = f.t.readFile("ZEPT.RPT");
  EXPECT_NE(report.find(Crlf(R"(
----- PROBLEM DESCRIPTION: -----$
.$
one$
two$
three$
.$
four$
.$
----- CORRECTIVE ACTION: -----$
.$
kept$
and after$
last$
.$
----- APPLICATION RECOMMENDATION: -----$
)")),
            std::string::npos);
  EXPECT_EQ(report.find('\x1A'), std::string::npos);
}

// ---- The largest inputs ----

// A copied file as the report must show it: its lines as a whole-file split
// gives them, blank ones as ".", an end-of-file mark inside as a blank.
std::string CopiedLines(std::string_view file) {
  std::string out;
  for (std::string_view l : SplitTextLines(file)) {
    std::string line(l);
    std::replace(line.begin(), line.end(), '\x1A', ' ');
    // An empty or blank-only line, including one holding only an end-of-file mark, is written as
    // ".".
    out += (line.find_first_not_of(' ') == std::string::npos ? "." : line) + "\r\n";
  }
  return out;
}

// Lines like those of a large AUTOEXEC.BAT, `bytes` long or a little more.
std::string PathLines(std::string_view prefix, std::size_t bytes) {
  std::string text;
  // Appends whole lines until the size reaches `bytes`, so it overshoots by at most one line.
  for (int n = 0; text.size() < bytes; ++n) {
    text += std::string(prefix) + std::to_string(n) + "=C:\\TOOLS\\PACKAGE" + std::to_string(n % 97) + "\\BIN\r\n";
  }
  return text;
}

// Every kind of line, over and over: bare LF and CR endings, empty and
// blank-only lines, leading blanks, end-of-file marks inside.
std::string MixedLines(std::size_t bytes) {
  constexpr std::string_view kKinds[] = {"DEVICE=HIMEM.SYS\r\n", "  indented\r\n", "bare lf\n", "bare cr\r",
                                         "\r\n", "   \r\n", "mark\x1Ainside\r\n", "\x1A\r\n", "\n", "\r"};
  std::string text;
  // Cycles through the ten kinds in order until `bytes` is reached.
  for (std::size_t n = 0; text.size() < bytes; ++n) text += kKinds[n % std::size(kKinds)];
  return text;
}

// Lines longer than any buffer, line ends across a buffer's edge, a last
// line without its end, and an end-of-file mark last of all.
std::string LongLines() {
  std::string text(65535, 'a');
  // The first 65535 bytes are 'a', so CR is byte 65535, the last of the first 64 KB, and LF is
  // byte 65536.
  text += "\r\n";  // CR LF across the 64 KB edge
  text += std::string(200000, 'b') + "\r\n";
  text += std::string(150000, ' ') + "\r\n";  // blank, longer than a buffer
  text += std::string(140000, ' ') + "x\n";
  text += std::string(131071, 'c') + "\x1A" + "d\r\n";
  // The last line has no line end and closes with an end-of-file mark.
  text += std::string(70000, 'e') + "\x1A";
  return text;
}

TEST(ReportBuilder, CopiesTheLargestInputsByteForByte) {
  struct Case {
    std::string_view name;
    std::string autoexec, config, problem;
  };
  const Case cases[] = {
      {"1 MB of plain lines each", PathLines("SET PATH", 1 << 20), PathLines("DEVICE", 1 << 20), ""},
      {"1 MB of every kind of line", MixedLines(1 << 20), MixedLines((1 << 20) + 7), MixedLines(300000)},
      {"lines longer than a buffer", LongLines(), LongLines() + "\r\n", LongLines() + "z"},
      {"a CR last in one buffer and its LF first in the next",
       std::string(65534, 'x') + "\r\ny\r\n", std::string(65535, 'x') + "\r\n", std::string(65536, 'x') + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportFixture f;
    test::WriteHostFile(f.t.drive.path() / "AUTOEXEC.BAT", c.autoexec);
    test::WriteHostFile(f.t.drive.path() / "CONFIG.SYS", c.config);
    if (!c.problem.empty()) f.t.writeFile("PROBLEM.TMP", c.problem);
    const std::string problemSection = c.problem.empty()
                                           ? Join({kProblem})
                                           : Join({kProblemAlone}) + CopiedLines(c.problem);
    ASSERT_TRUE(f.build());
    // Copied sections are the heading piece followed by CopiedLines, and the end-of-report lines
    // follow CONFIG.SYS.
    const std::string expected = Join({Head("7"), kTester, kProgram, kDevTwo}) + problemSection +
                                 Join({kCorrect, kApplic, kAutoexecAlone}) + CopiedLines(c.autoexec) +
                                 Join({kConfigAlone}) + CopiedLines(c.config) +
                                 Crlf(".$\n.$\n------------------------ END OF REPORT ------------------------$\n");
    const std::string report = f.t.readFile("ZEPT.RPT");
    // Sizes are asserted equal first, so std::mismatch below cannot read past the end of expected.
    ASSERT_EQ(report.size(), expected.size());
    EXPECT_TRUE(report == expected) << "first difference at " << std::distance(report.begin(),
                                          std::mismatch(report.begin(), report.end(), expected.begin()).first);
    const std::string shown = " " + std::to_string(LineCount(expected));
    // The counter shows the total number of CR LF lines of the expected report.
    EXPECT_EQ(f.t.text(11, 44, static_cast<int>(shown.size())), shown);
  }
}

// However large the inputs, the build holds a few buffers: a system file is
// streamed into the report, a data file read no further than its lines.
TEST(ReportBuilder, HugeInputsAreStreamedInBoundedMemory) {
  constexpr std::uintmax_t kHuge = 32u << 20;
  const auto sparse = [](const fs::path& file) {
    fs::remove(file);
    test::WriteHostFile(file, "");
    // Resizing writes no data. The file reads as kHuge zero bytes: one line with no line end.
    fs::resize_file(file, kHuge);  // zero bytes: one line without an end
  };
  // The same report with the inputs cut to what the report shows of them.
  ReportFixture small;
  // The reference build expects the huge TESTER.DAT to give the same report as one of 4096 zero
  // bytes.
  small.t.writeFile("TESTER.DAT", std::string(4096, '\0'));
  test::WriteHostFile(small.t.drive.path() / "AUTOEXEC.BAT", std::string(1, '\0'));
  test::WriteHostFile(small.t.drive.path() / "CONFIG.SYS", std::string(1, '\0'));
  ASSERT_TRUE(small.build());
  const std::string smallReport = small.t.readFile("ZEPT.RPT");
  constexpr std::string_view kCopyStarts = "----- AUTOEXEC.BAT file: -----\r\n.\r\n";
  const std::string expectedHead = smallReport.substr(0, smallReport.find(kCopyStarts) + kCopyStarts.size());
  const std::string expectedTail = smallReport.substr(smallReport.rfind('\0'));  // CONFIG.SYS's last byte on
  // Each one-byte system file grows to kHuge bytes, so the report grows by 2 * (kHuge - 1).
  const std::uintmax_t expectedSize = fs::file_size(small.t.zept / "ZEPT.RPT") - 2 + 2 * kHuge;

  ReportFixture f;
  sparse(f.t.zept / "TESTER.DAT");
  sparse(f.t.drive.path() / "AUTOEXEC.BAT");
  sparse(f.t.drive.path() / "CONFIG.SYS");
  // ru_maxrss is the peak resident size in kilobytes on Linux, so the difference is how far the
  // build raised that peak.
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  ASSERT_TRUE(f.build());
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);

  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "KB more at the peak, for 96 MB of inputs";
  EXPECT_EQ(fs::file_size(f.t.zept / "ZEPT.RPT"), expectedSize);
  std::ifstream report(f.t.zept / "ZEPT.RPT", std::ios::binary);
  std::string head(expectedHead.size(), '\0');
  report.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_TRUE(head == expectedHead);
  std::string tail(expectedTail.size(), '\0');
  // Reads the last tail.size() bytes by seeking back from the end.
  report.seekg(-static_cast<std::streamoff>(tail.size()), std::ios::end);
  report.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  EXPECT_EQ(tail, expectedTail);
}

// ---- Reports that stop ----

constexpr std::string_view kOldReport = "an earlier report\r\n";

struct StopCase {
  std::string_view name;
  std::function<void(ReportFixture&)> setup;
  std::string_view message;
  // nullopt when ZEPT.RPT is a directory or a device, which cannot be read back as a report.
  std::optional<std::string> report;  // nullopt: ZEPT.RPT is not a file to read
  int counted = 0;                    // lines the counter shows when it stopped (0: not checked)
};

// Each case starts with an earlier ZEPT.RPT in place. A missing data file
// still gives the empty report it always did; an input that cannot be read
// stores no report, so the earlier one stays whole.
std::vector<StopCase> StopCases() {
  // The lines written before CONFIG.SYS fails to be read, which is the count the counter must
  // show.
  const std::string upToConfig =
      Join({Head("7"), kTester, kProgram, kDevTwo, kProblem, kCorrect, kApplic, kAutoexec, kConfigAlone});
  const auto noReportFile = [](ReportFixture& f) { fs::remove(f.t.zept / "ZEPT.RPT"); };
  return {
      {"missing TESTER.DAT", [](ReportFixture& f) { f.remove("TESTER.DAT"); },
       "Missing TESTER.DAT File", ""},
      {"missing PROGRAM.DAT", [](ReportFixture& f) { f.remove("PROGRAM.DAT"); },
       "Missing PROGRAM.DAT File", ""},
      {"TESTER.DAT that cannot be read",
       [](ReportFixture& f) {
         f.remove("TESTER.DAT");
         // A directory in TESTER.DAT's place cannot be read, so the earlier report must stay
         // whole.
         fs::create_directory(f.t.zept / "TESTER.DAT");
       },
       "Unable to read TESTER.DAT File", std::string(kOldReport)},
      {"CONFIG.SYS that cannot be read",
       [](ReportFixture& f) {
         f.removeSystemFile("CONFIG.SYS");
         fs::create_directory(f.t.drive.path() / "CONFIG.SYS");
       },
       "Unable to read CONFIG.SYS File", std::string(kOldReport), LineCount(upToConfig)},
      {"a directory where ZEPT.RPT belongs",
       [&](ReportFixture& f) {
         noReportFile(f);
         fs::create_directory(f.t.zept / "ZEPT.RPT");
       },
       "Unable to write ZEPT.RPT File", std::nullopt},
      {"a device where ZEPT.RPT belongs",
       [&](ReportFixture& f) {
         noReportFile(f);
         // Writes to /dev/full fail on Linux with no space left.
         fs::create_symlink("/dev/full", f.t.zept / "ZEPT.RPT");
       },
       "Unable to write ZEPT.RPT File", std::nullopt},
      {"a full disk",
       [](ReportFixture& f) {
         // Sets the emulated DOS to report a full disk on writes.
         f.t.pc.dos.fault = DosFault{.failAt = 1, .diskFull = true, .only = DosOp::Write};
       },
       "Unable to write ZEPT.RPT File", std::string(kOldReport)},
  };
}

TEST(ReportBuilder, StopsWithATimedMessageAndKeepsTheFreeTexts) {
  for (const StopCase& c : StopCases()) {
    SCOPED_TRACE(c.name);
    ReportFixture f;
    // Each case starts from the same earlier report, so "kept" and "replaced" can be told apart.
    f.t.writeFile("ZEPT.RPT", kOldReport);
    c.setup(f);
    // Screen bytes before the build, to check that the message box is taken down.
    const std::vector<uint8_t> before(f.t.pc.video(), f.t.pc.video() + kScreenBytes);

    EXPECT_FALSE(f.build());

    const test::Frame* seen = f.recorder.find(c.message, 18);
    ASSERT_NE(seen, nullptr) << "message not shown";
    const int column = FrameRecorder::column(*seen, c.message, 18);
    // The message text uses kTextAttr, and the row above it is frame in kFrameAttr.
    EXPECT_EQ(FrameRecorder::attr(*seen, 18, column), kTextAttr);
    EXPECT_EQ(FrameRecorder::attr(*seen, 17, column), kFrameAttr);  // frame above it
    EXPECT_EQ(f.t.host.ticks(), 36u) << "the message's two seconds and no more";
    if (c.report) {
      EXPECT_EQ(f.t.readFile("ZEPT.RPT"), *c.report);
    }
    if (c.counted) {
      const std::string shown = " " + std::to_string(c.counted);
      EXPECT_EQ(f.t.text(11, 44, static_cast<int>(shown.size())), shown);
    }
    // The build leaves no temporary copy behind after it stops.
    EXPECT_FALSE(f.t.exists("ZEPT.RPT.$$$")) << "the unfinished copy is removed";
    EXPECT_TRUE(f.allFreeTextsLeft());
    // The message box is taken down again.
    EXPECT_TRUE(std::equal(before.begin() + 16 * 160, before.begin() + 19 * 160,
                           f.t.pc.video() + 16 * 160));
  }
}

TEST(ReportBuilder, StopsOnAReadErrorInsideAFile) {
  // Reads at the start of /proc/self/mem fail, which gives a read error partway into a file that
  // does exist.
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "needs /proc/self/mem, whose first page reads fail";
  ReportFixture f;
  f.removeSystemFile("AUTOEXEC.BAT");
  fs::create_symlink("/proc/self/mem", f.t.drive.path() / "AUTOEXEC.BAT");
  EXPECT_FALSE(f.build());
  EXPECT_NE(f.recorder.find("Unable to read AUTOEXEC.BAT File", 18), nullptr);
  // This fixture had no earlier report, so a stopped build leaves no ZEPT.RPT at all.
  EXPECT_FALSE(f.t.exists("ZEPT.RPT")) << "no report cut short at the unreadable file";
  EXPECT_TRUE(f.allFreeTextsLeft());
}

// ---- Pieces ----

TEST(ReportBuilder, StampRoundsTheSecondsAndCarriesIntoTheDate) {
  struct Case {
    DateTime now;
    std::string_view date, time;
  };
  // Hundredths of 50 or more round the seconds up, and the carry runs through minutes, hours,
  // days, months and years. 1999-12-31 23:59:59.50 becomes 01-01-2000 00:00:00, and 1996-02-28
  // rolls into the leap day 02-29.
  const Case cases[] = {
      {{1994, 3, 5, 9, 7, 4, 49}, "03-05-1994", "09:07:04"},
      {{1994, 3, 5, 9, 7, 4, 50}, "03-05-1994", "09:07:05"},
      {{2024, 11, 20, 14, 59, 59, 75}, "11-20-2024", "15:00:00"},
      {{1999, 12, 31, 23, 59, 59, 50}, "01-01-2000", "00:00:00"},
      {{1996, 2, 28, 23, 59, 59, 99}, "02-29-1996", "00:00:00"},
      {{2001, 1, 2, 0, 0, 0, 0}, "01-02-2001", "00:00:00"},
  };
  for (const Case& c : cases) {
    const ReportStamp stamp = FormatReportStamp(c.now);
    EXPECT_EQ(stamp.date, c.date) << c.time;
    EXPECT_EQ(stamp.time, c.time) << c.date;
  }
}

TEST(ReportBuilder, DeveloperCountRoundsAndStaysWithinTheInstructionLines) {
  struct Case {
    std::string_view text;
    int count;
  };
  // Halves round to even (2.5 gives 2, 3.5 gives 4). Results are held to 0 to 20. "NoDev", blanks
  // and negative values give 0.
  const Case cases[] = {{"NoDev", 0}, {"     ", 0}, {"    2", 2}, {"   20", 20}, {"  2.5", 2},
                        {"  3.5", 4}, {"   25", 20}, {"   -3", 0}};
  for (const Case& c : cases) EXPECT_EQ(DevQuestionCount(c.text), c.count) << '"' << c.text << '"';
}

TEST(ReportBuilder, NamesEveryCoprocessorType) {
  // Codes 0 to 3 have names, and code 4 gives an empty string.
  EXPECT_EQ(CoprocessorName(0), "None");
  EXPECT_EQ(CoprocessorName(1), "8087");
  EXPECT_EQ(CoprocessorName(2), "80287");
  EXPECT_EQ(CoprocessorName(3), "80387");
  EXPECT_EQ(CoprocessorName(4), "");
}

}  // namespace
}  // namespace travlex
