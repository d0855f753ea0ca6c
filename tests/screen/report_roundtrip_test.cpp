// Reports built by the report builder read back field by field, and what is
// no report refused at the line where it stops being one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.h"
#include "report/report_parser.h"
#include "support/report_inputs.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::ReportInputs;

// The report's time is expected as 09:07:05, so 4 seconds and 50 hundredths round up to 05.
constexpr DateTime kNow{1994, 3, 5, 9, 7, 4, 50};

// A whole-line value comes back empty when it was blank: the report writes
// such a line as ".", so a "." typed alone reads back empty too.
std::string Blanked(std::string_view line) {
  // On an empty or all-space line, find_first_not_of returns npos, so both map to empty, as does a
  // lone ".".
  return line.find_first_not_of(' ') == std::string_view::npos || line == "." ? std::string() : std::string(line);
}

// An absent section (nullopt) is expected to parse as an empty list, so a missing file and an
// empty file give the same expectation here.
std::vector<std::string> BlankedLines(const std::optional<std::vector<std::string>>& lines) {
  std::vector<std::string> out;
  if (!lines) return out;
  for (const std::string& l : *lines) out.push_back(Blanked(l));
  return out;
}

// The names of the code fields, which the builder writes instead of codes.
struct CodeNames {
  std::string processor, floppyA, floppyB, monitor, frequency;
};

// One parameterised case: `name` becomes the test's name suffix, `inputs` are written to disk,
// `codes` are the names expected in place of coded lines, and `number` is the expected submission
// number.
struct RoundTripCase {
  std::string name;
  ReportInputs inputs;
  CodeNames codes;
  int number;
};

// Numbered("T", 3) gives {"T1", "T2", "T3"}.
std::vector<std::string> Numbered(std::string_view prefix, int n) {
  std::vector<std::string> lines;
  for (int k = 1; k <= n; ++k) lines.push_back(std::string(prefix) + std::to_string(k));
  return lines;
}

ReportInputs ScreenTestInputs() {
  ReportInputs in;
  // There are 33 tester lines in file order, with trailing spaces and blank or single-space lines
  // kept, because each field must come back byte for byte.
  in.tester = {"Mary Smith                              ", "12 Elm Street", "Springfield, IL 62701",
               "(217)555-0100", "X", "(217)555-0199", "Y", "(   )   -    ", "5", "Acme PC",
               "Phoenix             ", "03-15-93", "4  ", "EMM386 4.45", "4", "1", "120 ", "Conner IDE", " ",
               "NEC", "ATI", "MS-DOS 6.0", "", "X", "Hayes 2400", "X", "Logitech", " ", "", " ", "", "X",
               "SCSI card"};
  in.program = {"Spreadsheet Pro", "C:\\APPS\\SPRO.EXE", "123456  ", "3 /5 /94", "9 :5 ", "X", " ", "X", " ",
                "3", "Crashes when saving a file"};
  in.dev = std::vector<std::string>{"LASERJET 4", "YES, TWICE"};
  // Padding to 19 lines and then adding a 20th gives DEV.DAT more lines than the two the count
  // asks for; only the first n answers are expected back.
  in.dev->resize(19);
  in.dev->push_back("NOT ASKED");
  // The count is a padded numeric string; DevQuestionCount turns it into the number of questions,
  // here 2.
  in.devLineCount = "    2";
  in.instructionLines[0] = "Which printer do you use?";
  in.instructionLines[1] = "";
  in.problem = std::vector<std::string>{"The program stops when I save.", "", "It happens every time."};
  in.correct = std::vector<std::string>{"Save to another drive."};
  in.applic = std::vector<std::string>{"Add an autosave."};
  in.autoexec = std::vector<std::string>{"@ECHO OFF", "PATH C:\\DOS;C:\\APPS"};
  in.config = std::vector<std::string>{"FILES=30", "BUFFERS=20"};
  return in;
}

const CodeNames kScreenCodes{"80386SX", "3.5 DD ", "None   ", "", "Occassionally"};

std::vector<RoundTripCase> Cases() {
  std::vector<RoundTripCase> cases;
  cases.push_back({"screen_tests_report", ScreenTestInputs(), kScreenCodes, 7});

  ReportInputs noDev = ScreenTestInputs();
  noDev.dev.reset();
  noDev.config.reset();
  noDev.autoexec.reset();
  // A counter line of " 0 " must give submission number 0.
  noDev.counterLine = " 0 ";
  cases.push_back({"no_dev_dat_no_system_files", noDev, kScreenCodes, 0});

  ReportInputs emptyDev = ScreenTestInputs();
  emptyDev.dev = std::vector<std::string>{};
  emptyDev.problem.reset();
  // "-5 " is read as a signed number and must come back as -5; removing PROBLEM also checks an
  // absent problem section.
  emptyDev.counterLine = "-5 ";
  cases.push_back({"empty_dev_dat_negative_number", emptyDev, kScreenCodes, -5});

  ReportInputs noQuestions = ScreenTestInputs();
  // A non-numeric count must give zero questions, so the section is expected Empty even though
  // DEV.DAT has answers. CONFIG.SYS is present but empty, unlike the absent case above.
  noQuestions.devLineCount = "NoDev";
  noQuestions.config = std::vector<std::string>{};
  cases.push_back({"questions_not_set_empty_config_sys", noQuestions, kScreenCodes, 7});

  // What a tester may type that looks like the report's own lines or like
  // Markdown, and code page 437 letters.
  ReportInputs hostile = ScreenTestInputs();
  hostile.tester[0] = "| pipes | `ticks` <script>alert(1)</script>";
  // A tester value that copies one of the report's own labels must not be mistaken for that label
  // when the report is read back.
  hostile.tester[24] = "  Modem Type :   twice";
  hostile.program[0] = "# Heading [x](javascript:alert(1))";
  hostile.program[10] = "---";
  // Developer answers that copy a section heading, are empty, or are all spaces must not end or
  // shift the developer section; the all-space answer reads back empty.
  hostile.dev = std::vector<std::string>{"----- PROBLEM DESCRIPTION: -----", "", "   "};
  hostile.devLineCount = "    3";
  // The "." question checks that a value typed as "." alone reads back empty, the same as a blank
  // one.
  hostile.instructionLines = {"", "----- SPECIAL DEVELOPER INFORMATION: -----", "."};
  hostile.problem = std::vector<std::string>{"Caf\x82 cr\x88me", "----- CORRECTIVE ACTION: -----", "x"};
  hostile.correct = std::vector<std::string>{"", "", ""};
  hostile.autoexec = std::vector<std::string>{"----- CONFIG.SYS file: -----", "SET X=1"};
  // A CONFIG.SYS line that copies the end-of-report line must still parse as content, not as the
  // end.
  hostile.config = std::vector<std::string>{"", "------------------------ END OF REPORT ------------------------"};
  cases.push_back({"hostile_values", hostile, kScreenCodes, 7});

  ReportInputs shortFiles = ScreenTestInputs();
  shortFiles.tester = Numbered("T", 20);
  shortFiles.program = Numbered("P", 4);
  // The counter line follows the 20 answers and reads as answer 21; line 34,
  // the number, is missing and reads as 0.
  cases.push_back({"short_data_files", shortFiles, {"", "", "", "", ""}, 0});

  // The largest inputs use other code names and submission number 41.
  cases.push_back({"largest_bench_inputs", test::LargestReportInputs(),
                   {"80386SX", "3.5 HD ", "3.5 HD ", "EGA      ", "Occassionally"}, 41});
  return cases;
}

class ReportRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Gives 1-based access to a line; an index of 0 or past the end returns empty, since a missing
// line reads back empty.
std::string Line(const std::vector<std::string>& lines, std::size_t k) {
  return k >= 1 && k <= lines.size() ? lines[k - 1] : std::string();
}

TEST_P(ReportRoundTrip, ParsingTheBuiltReportGivesBackEveryField) {
  const RoundTripCase& c = GetParam();
  test::TestPc t;
  const ReportInputs& in = c.inputs;
  test::WriteReportInputs(t.drive.path(), t.zept, in);
  // The builder takes its questions from the configuration, not from the input files, so the
  // instruction lines are copied into cfg before the build.
  for (std::size_t i = 0; i < in.instructionLines.size(); ++i) t.app.cfg.InstructionLine[i].text = in.instructionLines[i];
  BuildReport(t.app, 0x8F, 0x87, in.company, in.devLineCount, kNow);
  const ParsedReport parsed = ParseReport(t.readFile("ZEPT.RPT"));
  // If parsing fails, the parser's line number and message are printed.
  ASSERT_TRUE(parsed.report) << parsed.error.line << ": " << parsed.error.message;
  const ReportRecord& r = *parsed.report;

  EXPECT_EQ(r.company, in.company);
  EXPECT_EQ(r.date, "03-05-1994");
  EXPECT_EQ(r.time, "09:07:05");
  EXPECT_EQ(r.number, c.number);

  // Tester lines 1-33 in report order; the coprocessor is the machine's.
  std::vector<std::string> T = in.tester;
  T.push_back(in.counterLine);
  const std::vector<std::string> tester = {
      Line(T, 1),  Line(T, 2),  Line(T, 3),  Line(T, 4),  Line(T, 5),  Line(T, 6),  Line(T, 7),
      Line(T, 8),  c.codes.processor,         Line(T, 10), Line(T, 11), Line(T, 12),
      std::string(CoprocessorName(CoprocessorType())),  Line(T, 13), Line(T, 14), c.codes.floppyA,
      c.codes.floppyB, Line(T, 17), Line(T, 18), c.codes.monitor, Line(T, 20), Line(T, 21), Line(T, 22),
      Line(T, 23), Line(T, 24), Line(T, 25), Line(T, 26), Line(T, 27), Line(T, 28), Line(T, 29),
      Line(T, 30), Line(T, 31), Line(T, 32), Line(T, 33)};
  for (std::size_t i = 0; i < tester.size(); ++i) EXPECT_EQ(r.tester[i], tester[i]) << kTesterFieldNames[i].key;

  const std::vector<std::string>& P = in.program;
  for (std::size_t k = 1; k <= 9; ++k) EXPECT_EQ(r.program[k - 1], Line(P, k)) << kProgramFieldNames[k - 1].key;
  EXPECT_EQ(r.program[9], c.codes.frequency);
  EXPECT_EQ(r.program[10], Blanked(Line(P, 11)));

  // There are three developer states: no DEV.DAT gives Absent; an empty DEV.DAT or a zero count
  // gives Empty; otherwise the section is Written with exactly n answers, each paired with its
  // instruction line.
  const int n = DevQuestionCount(in.devLineCount);
  if (!in.dev) {
    EXPECT_EQ(r.developerSection, DeveloperSection::Absent);
    EXPECT_TRUE(r.answers.empty());
  } else if (in.dev->empty() || n == 0) {
    EXPECT_EQ(r.developerSection, DeveloperSection::Empty);
    EXPECT_TRUE(r.answers.empty());
  } else {
    EXPECT_EQ(r.developerSection, DeveloperSection::Written);
    ASSERT_EQ(r.answers.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(r.answers[i].question, Blanked(in.instructionLines[i]));
      EXPECT_EQ(r.answers[i].answer, Blanked(Line(*in.dev, i + 1)));
    }
  }
  EXPECT_EQ(r.problem, BlankedLines(in.problem));
  EXPECT_EQ(r.correctiveAction, BlankedLines(in.correct));
  EXPECT_EQ(r.recommendation, BlankedLines(in.applic));
  EXPECT_EQ(r.autoexecBat, BlankedLines(in.autoexec));
  // CONFIG.SYS alone must keep absent and empty apart, so its presence is compared before its
  // lines.
  ASSERT_EQ(r.configSys.has_value(), in.config.has_value());
  if (in.config) {
    EXPECT_EQ(*r.configSys, BlankedLines(in.config));
  }
}

// Each instantiation is named after its case's `name`.
INSTANTIATE_TEST_SUITE_P(BuiltReports, ReportRoundTrip, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// ---- Refusals ----

int LineCount(std::string_view bytes) {
  // Counts CRLF pairs, which equals the number of lines when every line ends in CRLF.
  int n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos; at = bytes.find("\r\n", at + 2)) ++n;
  return n;
}

std::string BuiltReport(const ReportInputs& in) {
  test::TestPc t;
  test::WriteReportInputs(t.drive.path(), t.zept, in);
  t.app.cfg.InstructionLine[0].text = in.instructionLines[0];
  BuildReport(t.app, 0x8F, 0x87, in.company, in.devLineCount, kNow);
  return t.readFile("ZEPT.RPT");
}

TEST(ReportParser, RefusesEveryCutOffReportButTheOneThatEndsWhereNoConfigSysWouldEnd) {
  const std::string report = BuiltReport(ScreenTestInputs());
  ASSERT_TRUE(ParseReport(report).report);
  const std::string configHeading = "\r\n----- CONFIG.SYS file: -----\r\n.\r\n";
  // A prefix that ends just after the CONFIG.SYS heading and its "." line is the one cut expected
  // to parse, as a report without a CONFIG.SYS section.
  const std::size_t noConfigEnd = report.find(configHeading) + configHeading.size();
  int accepted = 0;
  // Every prefix strictly shorter than the full report is tried, starting from the empty one.
  for (std::size_t cut = 0; cut < report.size(); ++cut) {
    const ParsedReport p = ParseReport(std::string_view(report).substr(0, cut));
    if (p.report) {
      EXPECT_EQ(cut, noConfigEnd);
      EXPECT_FALSE(p.report->configSys);
      ++accepted;
    } else {
      EXPECT_FALSE(p.error.message.empty());
      // Each refusal must carry a message and a line number of 1 or more.
      EXPECT_GE(p.error.line, 1);
    }
  }
  EXPECT_EQ(accepted, 1);
}

TEST(ReportParser, NamesTheLineWhereAFileStopsBeingAReport) {
  const std::string report = BuiltReport(ScreenTestInputs());
  std::string lfOnly = report;
  // Erases the CR of each pair, leaving bare LFs; searching again from the same position is
  // enough, because the LF now sits there.
  for (std::size_t at = lfOnly.find("\r\n"); at != std::string::npos; at = lfOnly.find("\r\n", at)) lfOnly.erase(at, 1);
  std::string utf16;
  // Follows each byte with a NUL, which is the UTF-16LE form of these single-byte characters.
  for (const char c : report) utf16 += std::string{c, '\0'};
  std::string wrongLabel = report;
  wrongLabel.replace(wrongLabel.find("Work Phone :"), 12, "Work Fone  :");
  std::string noEnd = report;
  // Removing the final CRLF should give an error on the last line, whose number equals the full
  // report's CRLF count.
  noEnd.resize(noEnd.size() - 2);
  struct Refusal {
    std::string name;
    std::string bytes;
    int line;
    std::string_view says;
  };
  const Refusal refusals[] = {
      {"empty", "", 1, "empty"},
      {"plain text", "Dear developer,\r\nit crashes.\r\n", 1, "expected \".\""},
      {"utf-8 bom", "\xEF\xBB\xBF" + report, 1, "UTF-8"},
      {"utf-16", "\xFF\xFE" + utf16, 1, "UTF-16"},
      {"utf-16 without bom", utf16, 1, "NUL"},
      {"lf line ends", lfOnly, 1, "LF without CR"},
      {"wrong label", wrongLabel, 20, "Work Phone :"},
      {"no cr lf at the end", noEnd, LineCount(report), "cut off"},
      {"another title", ".\r\n.\r\n.\r\n.\r\n.\r\nREADME\r\n", 6, "not a TRAVLEX report"},
  };
  for (const Refusal& r : refusals) {
    const ParsedReport p = ParseReport(r.bytes);
    EXPECT_FALSE(p.report) << r.name;
    EXPECT_EQ(p.error.line, r.line) << r.name << ": " << p.error.message;
    EXPECT_NE(p.error.message.find(r.says), std::string::npos) << r.name << ": " << p.error.message;
  }
}

}  // namespace
}  // namespace travlex
