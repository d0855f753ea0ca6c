#include "report/report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "app/tester_file.h"
#include "report/report_io.h"
#include "screen/helpers.h"
#include "screen/window.h"

namespace travlex {
namespace {

using Names = std::span<const std::string_view>;

// Code tables: code "1" names the first entry. The blanks pad each table to
// one width and belong in the report.
constexpr std::string_view kProcessorNames[] = {"8086   ", "8088   ", "80286SX", "80286  ", "80386SX",
                                                "80386  ", "80486SX", "80486  ", "80586  "};
constexpr std::string_view kDriveNames[] = {"None   ", "5.25DD ", "5.25HD ", "3.5 DD ", "3.5 HD "};
constexpr std::string_view kMonitorNames[] = {"B&W      ", "Mono     ", "Hercules ", "CGA      ",
                                              "EGA      ", "VGA      ", "SVGA     "};
constexpr std::string_view kFrequencyNames[] = {"Always       ", "Sometimes    ", "Occassionally",
                                                "Never        "};
constexpr std::string_view kCoprocessorNames[] = {"None", "8087", "80287", "80387"};

constexpr Names kProcessor{kProcessorNames};
constexpr Names kDrive{kDriveNames};
constexpr Names kMonitor{kMonitorNames};
constexpr Names kFrequency{kFrequencyNames};

// Only a line that is exactly one of the digits names an entry.
std::string_view NameOfCode(std::string_view code, Names names) {
  if (code.size() != 1 || code[0] < '1') return {};
  const std::size_t i = static_cast<std::size_t>(code[0] - '1');
  return i < names.size() ? names[i] : std::string_view{};
}

// Label + value of data-file line `field` (0: the label alone), named through
// `codes` when given, then `suffix`.
struct FieldLine {
  std::string_view label;
  int field = 0;
  const Names* codes = nullptr;
  std::string_view suffix = {};
};

constexpr FieldLine kTesterLinesToBios[] = {
    {"Name :                 ", 1},  {"Address :              ", 2},
    {"City, State, and Zip : ", 3},  {"Home Phone :           ", 4},
    {"Home Phone Can Call :  ", 5},  {"Work Phone :           ", 6},
    {"Work Phone Can Call :  ", 7},  {"Fax Phone :            ", 8},
    {"System Type :      ", 9, &kProcessor},
    {"System Make :      ", 10},     {"System BIOS :      ", 11},
    {"System BIOS Date : ", 12},
};
constexpr std::string_view kCoprocessorLabel = "Math Coprocessor :    ";
constexpr FieldLine kTesterLinesFromMemory[] = {
    {"System Memory :    ", 13, nullptr, " meg"},
    {"System Memory Manager : ", 14},
    {"'A' Floppy Drive Size : ", 15, &kDrive},
    {"'B' Floppy Drive Size : ", 16, &kDrive},
    {"Harddrive Size :     ", 17, nullptr, " meg"},
    {"Harddrive Type :     ", 18},
    {"Monitor Type :       ", 19, &kMonitor},
    {"Monitor Maker :      ", 20},
    {"Monitor Card Maker : ", 21},
    {"Operating System :   ", 22},
    {"File Compression :   ", 23},
};

// "Modem :   " + T.24 + "  Modem Type :   " + T.25, and the like.
struct DeviceLine {
  std::string_view label;
  std::string_view typeLabel;
  int field;
};
constexpr DeviceLine kDeviceLines[] = {
    {"Modem :   ", "  Modem Type :   ", 24},   {"Mouse :   ", "  Mouse Type :   ", 26},
    {"Fax :     ", "  Fax Type :     ", 28},   {"Scanner : ", "  Scanner Type : ", 30},
    {"Other :   ", "  Other Type :   ", 32},
};

constexpr FieldLine kProgramLines[] = {
    {"Application Name :  ", 1},
    {"Program Name :      ", 2},
    {"Program File Size : ", 3, nullptr, " bytes"},
    {"Program File Creation Date : ", 4},
    {"Program File Creation Time : ", 5},
    {"Tried Without AUTOEXEC.BAT : ", 6},
    {"Tried Without CONFIG.SYS :   ", 7},
    {"Occurs in Windows :          ", 8},
    {"Occurs in OS/2 :             ", 9},
    {"Occurs :                     ", 10, &kFrequency},
    {"General Bug Description :"},
    {"", 11},
};

// The free texts and the system files, in report order; the last one ends
// the report.
struct CopiedFile {
  std::string_view heading;
  std::string_view name;  // in the data directory, unless it has a drive
  std::string_view shownName;
};
constexpr CopiedFile kFreeTexts[] = {
    {"----- PROBLEM DESCRIPTION: -----", "PROBLEM.TMP", "PROBLEM.TMP"},
    {"----- CORRECTIVE ACTION: -----", "CORRECT.TMP", "CORRECT.TMP"},
    {"----- APPLICATION RECOMMENDATION: -----", "APPLIC.TMP", "APPLIC.TMP"},
    {"----- AUTOEXEC.BAT file: -----", "C:\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
};
constexpr CopiedFile kConfigSys = {"----- CONFIG.SYS file: -----", "C:\\CONFIG.SYS", "CONFIG.SYS"};
constexpr std::string_view kEndOfReport =
    "------------------------ END OF REPORT ------------------------";
constexpr std::string_view kDeletedAfterwards[] = {"APPLIC.TMP", "PROBLEM.TMP", "CORRECT.TMP"};

constexpr std::string_view kNumberLabel = "                Report Submission Number:";
constexpr std::size_t kNumberLine = 11;

constexpr int kMessageRow = 18;
constexpr int kMessageTicks = 36;
constexpr int kInstructionLines = 20;
constexpr std::size_t kProgramDataLines = 11;

// A data file's answers by line number; lines it lacks read as empty.
struct NumberedLines {
  std::vector<std::string> lines;
  std::string_view operator()(int k) const {
    return k >= 1 && static_cast<std::size_t>(k) <= lines.size() ? lines[k - 1] : std::string_view{};
  }
};

// A data file's answers as the tester last saw them: those held after a
// write that failed are newer than the file and win over it.
struct DataInput {
  InputState state = InputState::Missing;
  bool empty = true;
  NumberedLines values;
};

// What every step of one build writes through.
struct Build {
  App& app;
  uint8_t textAttr;
  uint8_t frameAttr;
  ReportWriter& out;

  void message(std::string_view text) const {
    std::string noKeys;
    STATMSG(app.scr, text, noKeys, kMessageRow, frameAttr, textAttr, kMessageTicks);
  }
  std::string path(std::string_view name) const {
    return name.find(':') == std::string_view::npos ? app.dataFile(name) : std::string(name);
  }
  void unreadable(std::string_view shownName) const {
    message("Unable to read " + std::string(shownName) + " File");
  }
  // The data file's first `count` lines, or nullopt when the build has to
  // stop because the file cannot be read (which is then said).
  std::optional<DataInput> data(std::string_view name, std::size_t count) const {
    DataLines in = ReadDataLines(app.scr, path(name), count);
    if (in.state == InputState::Unreadable) {
      unreadable(name);
      return std::nullopt;
    }
    return DataInput{in.state, in.empty, {std::move(in.lines)}};
  }
  void line(std::string_view text) const { WriteReportLine(out, text); }
};

DataInput held(std::vector<std::string> answers) {
  return {InputState::Present, false, {std::move(answers)}};
}

std::optional<DataInput> testerInput(const Build& b) {
  const AppState& st = b.app.state;
  if (!st.testerUnsaved) return b.data("TESTER.DAT", kTesterAnswerCount + 1);
  std::vector<std::string> lines(st.tester.answers.begin(), st.tester.answers.end());
  lines.push_back(CounterText(st.SubmissionCounter));
  return held(std::move(lines));
}

std::optional<DataInput> programInput(const Build& b) {
  const AppState& st = b.app.state;
  if (!st.programUnsaved) return b.data("PROGRAM.DAT", kProgramDataLines);
  return held(st.programAnswers);
}

// Answers wait in the state record only while DEV.DAT could not be written.
std::optional<DataInput> developerInput(const Build& b) {
  const auto& answers = b.app.state.devAnswers;
  const bool anyHeld = std::any_of(answers.begin(), answers.end(), [](const std::string& a) { return !a.empty(); });
  if (!anyHeld) return b.data("DEV.DAT", kInstructionLines);
  return held({answers.begin(), answers.end()});
}

void writeField(const Build& b, const FieldLine& f, const NumberedLines& data) {
  std::string text(f.label);
  const std::string_view value = data(f.field);
  text += f.codes ? NameOfCode(value, *f.codes) : value;
  text += f.suffix;
  b.line(text);
}

void writeHeader(const Build& b, std::string_view companyName, const DateTime& now, int16_t number) {
  for (int i = 0; i < 5; ++i) b.line("");
  b.line("                             ZEPT TEST REPORT");
  b.line("                  TRAVLEX (C) Copyright Ombrel Software 1993, 1994");
  b.line("");
  b.line("                For: " + std::string(companyName));
  const ReportStamp stamp = FormatReportStamp(now);
  b.line("                Report Created : " + stamp.date + "   Time : " + stamp.time);
  std::string numberText = CounterText(number);
  numberText.pop_back();  // numeric output's trailing blank ends no report line
  b.line(std::string(kNumberLabel) + numberText);
  b.line("");
}

void writeTesterSection(const Build& b, const NumberedLines& tester) {
  b.line("----- TESTER INFORMATION: -----");
  b.line("");
  for (const FieldLine& f : kTesterLinesToBios) writeField(b, f, tester);
  b.line(std::string(kCoprocessorLabel) + std::string(CoprocessorName(CoprocessorType())));
  for (const FieldLine& f : kTesterLinesFromMemory) writeField(b, f, tester);
  for (const DeviceLine& d : kDeviceLines) {
    b.line(std::string(d.label) + std::string(tester(d.field)) + std::string(d.typeLabel) +
           std::string(tester(d.field + 1)));
  }
  b.line("");
}

void writeProgramSection(const Build& b, const NumberedLines& program) {
  b.line("----- PROGRAM INFORMATION: -----");
  b.line("");
  for (const FieldLine& f : kProgramLines) writeField(b, f, program);
}

// False when DEV.DAT could not be read.
bool writeDeveloperSection(const Build& b, std::string_view devLineCount) {
  const auto dev = developerInput(b);
  if (!dev) return false;
  if (dev->state == InputState::Missing) return true;
  const int n = DevQuestionCount(devLineCount);
  if (!dev->empty && n > 0) {
    b.line("");
    b.line("");
    b.line("----- SPECIAL DEVELOPER INFORMATION: -----");
    b.line("");
    for (int i = 1; i <= n; ++i) {
      b.line(b.app.cfg.InstructionLine[static_cast<std::size_t>(i - 1)].text);
      b.line(dev->values(i));
    }
  }
  b.line("");
  return true;
}

// Blank, heading, blank, then the file's lines if it exists. Returns whether
// it existed, or nullopt when the build stopped.
std::optional<InputState> writeCopiedFile(const Build& b, const CopiedFile& f) {
  b.line("");
  b.line(f.heading);
  b.line("");
  const InputState state = CopyTextFile(b.out, b.path(f.name));
  if (state == InputState::Unreadable) {
    b.unreadable(f.shownName);
    return std::nullopt;
  }
  return state;
}

enum class Outcome {
  Complete,
  MissingData,  // TESTER.DAT or PROGRAM.DAT missing: an empty report, as always
  Unreadable,   // an input could not be read: no report at all
};

// The report from its first line to its last.
Outcome writeReport(const Build& b, std::string_view companyName, std::string_view devLineCount,
                    const DateTime& now) {
  const auto tester = testerInput(b);
  if (!tester) return Outcome::Unreadable;
  if (tester->state == InputState::Missing) {
    b.message("Missing TESTER.DAT File");
    return Outcome::MissingData;
  }
  const auto program = programInput(b);
  if (!program) return Outcome::Unreadable;
  if (program->state == InputState::Missing) {
    b.message("Missing PROGRAM.DAT File");
    return Outcome::MissingData;
  }
  writeHeader(b, companyName, now, IntegerValue(tester->values(kTesterAnswerCount + 1)));
  writeTesterSection(b, tester->values);
  writeProgramSection(b, program->values);
  if (!writeDeveloperSection(b, devLineCount)) return Outcome::Unreadable;
  for (const CopiedFile& f : kFreeTexts) {
    if (!writeCopiedFile(b, f)) return Outcome::Unreadable;
  }
  const auto config = writeCopiedFile(b, kConfigSys);
  if (!config) return Outcome::Unreadable;
  if (*config == InputState::Present) {
    b.line("");
    b.line("");
    b.line(kEndOfReport);
  }
  return Outcome::Complete;
}

}  // namespace

bool BuildReport(App& app, uint8_t textAttr, uint8_t frameAttr, std::string_view companyName,
                 std::string_view devLineCount, const DateTime& now) {
  Screen& s = app.scr;
  ReportWriter out(s, textAttr);
  const Build b{app, textAttr, frameAttr, out};
  if (OpenReport(out, app.dataFile("ZEPT.RPT")) != 0) {
    b.message("Unable to write ZEPT.RPT File");
    return false;
  }
  const Outcome outcome = writeReport(b, companyName, devLineCount, now);
  // A report that stopped on an unreadable input is not stored: the old
  // ZEPT.RPT, if any, stays as it was (the writer removes the new file).
  if (outcome == Outcome::Unreadable) return false;
  if (FinishReport(out) != 0) {
    b.message("Unable to write ZEPT.RPT File");
    return false;
  }
  if (outcome != Outcome::Complete) return false;
  for (std::string_view name : kDeletedAfterwards) FileDelete(s, app.dataFile(name));
  WaitSeconds(s, 2);
  return true;
}

std::optional<int16_t> ReportSubmissionNumber(Screen& s, std::string_view name) {
  const DataLines head = ReadDataLines(s, name, kNumberLine);
  if (head.state != InputState::Present || head.lines.size() < kNumberLine) return std::nullopt;
  const std::string& line = head.lines[kNumberLine - 1];
  if (!line.starts_with(kNumberLabel)) return std::nullopt;
  return IntegerValue(std::string_view(line).substr(kNumberLabel.size()));
}

ReportStamp FormatReportStamp(const DateTime& now) {
  using namespace std::chrono;
  const sys_days date = year_month_day{year{now.year}, month{static_cast<unsigned>(now.month)},
                                       day{static_cast<unsigned>(now.day)}};
  const sys_seconds at = date + hours{now.hour} + minutes{now.minute} +
                         seconds{now.second + (now.hundredths >= 50 ? 1 : 0)};
  const sys_days roundedDate = floor<days>(at);
  const year_month_day ymd{roundedDate};
  const hh_mm_ss hms{at - roundedDate};
  char dateText[16];
  char timeText[16];
  std::snprintf(dateText, sizeof dateText, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d", static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return {dateText, timeText};
}

int DevQuestionCount(std::string_view devLineCount) {
  return std::clamp<int>(IntegerValue(devLineCount), 0, kInstructionLines);
}

std::string_view CoprocessorName(int type) {
  return type >= 0 && type < static_cast<int>(std::size(kCoprocessorNames))
             ? kCoprocessorNames[type]
             : std::string_view{};
}

}  // namespace travlex
