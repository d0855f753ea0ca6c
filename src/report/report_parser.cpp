/*
 * Reads bytes written by the report builder back into a ReportRecord, accepting only that exact
 * layout. SplitReportLines checks the encoding and the CR LF line ends and returns views into
 * `bytes`, so the lines are valid only while those bytes live. readHeader, readTester and
 * readProgram read fixed line positions up to the description value. Later sections are found in
 * order by their heading between two "." lines. The developer section is whatever lies between the
 * program block and the problem section, and CONFIG.SYS runs to the end marker. Any mismatch
 * throws Stop, which ParseReport turns into the line number and message, with no record.
 */
#include "report/report_parser.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace travlex {
namespace {

using Lines = std::vector<std::string_view>;

// The labels the builder writes, in its order.
struct LabelLine {
  // The value is what lies between `label` at the line start and `suffix` at its end.
  std::string_view label;
  std::string_view suffix = {};
};

// The order must match the report and the order of the first fields of `rec.tester`, which
// readTester fills by position.
constexpr LabelLine kTesterLabels[] = {
    {"Name :                 "},  {"Address :              "}, {"City, State, and Zip : "},
    {"Home Phone :           "},  {"Home Phone Can Call :  "}, {"Work Phone :           "},
    {"Work Phone Can Call :  "},  {"Fax Phone :            "}, {"System Type :      "},
    {"System Make :      "},      {"System BIOS :      "},     {"System BIOS Date : "},
    {"Math Coprocessor :    "},   {"System Memory :    ", " meg"},
    {"System Memory Manager : "}, {"'A' Floppy Drive Size : "}, {"'B' Floppy Drive Size : "},
    {"Harddrive Size :     ", " meg"},
    {"Harddrive Type :     "},    {"Monitor Type :       "},   {"Monitor Maker :      "},
    {"Monitor Card Maker : "},    {"Operating System :   "},   {"File Compression :   "},
};

// A device and its type share one line, with `typeLabel` between them.
struct DeviceLabels {
  std::string_view label;
  std::string_view typeLabel;
};
constexpr DeviceLabels kDeviceLabels[] = {
    {"Modem :   ", "  Modem Type :   "},   {"Mouse :   ", "  Mouse Type :   "},
    {"Fax :     ", "  Fax Type :     "},   {"Scanner : ", "  Scanner Type : "},
    {"Other :   ", "  Other Type :   "},
};
// Each device line fills two tester fields: the device and its type.
static_assert(std::size(kTesterLabels) + 2 * std::size(kDeviceLabels) == kTesterFieldNames.size());

constexpr LabelLine kProgramLabels[] = {
    {"Application Name :  "},           {"Program Name :      "},
    {"Program File Size : ", " bytes"}, {"Program File Creation Date : "},
    {"Program File Creation Time : "},  {"Tried Without AUTOEXEC.BAT : "},
    {"Tried Without CONFIG.SYS :   "},  {"Occurs in Windows :          "},
    {"Occurs in OS/2 :             "},  {"Occurs :                     "},
};
// The extra field is the description, which stands on its own line after its label.
static_assert(std::size(kProgramLabels) + 1 == kProgramFieldNames.size());

constexpr std::string_view kTitle = "                             ZEPT TEST REPORT";
constexpr std::string_view kForPrefix = "                For: ";
constexpr std::string_view kCreatedPrefix = "                Report Created : ";
constexpr std::string_view kTimeInfix = "   Time : ";
constexpr std::string_view kNumberPrefix = "                Report Submission Number:";
constexpr std::string_view kTesterHeading = "----- TESTER INFORMATION: -----";
constexpr std::string_view kProgramHeading = "----- PROGRAM INFORMATION: -----";
constexpr std::string_view kDescriptionLabel = "General Bug Description :";
constexpr std::string_view kDeveloperHeading = "----- SPECIAL DEVELOPER INFORMATION: -----";
constexpr std::string_view kProblemHeading = "----- PROBLEM DESCRIPTION: -----";
constexpr std::string_view kCorrectHeading = "----- CORRECTIVE ACTION: -----";
constexpr std::string_view kApplicHeading = "----- APPLICATION RECOMMENDATION: -----";
constexpr std::string_view kAutoexecHeading = "----- AUTOEXEC.BAT file: -----";
constexpr std::string_view kConfigHeading = "----- CONFIG.SYS file: -----";
constexpr std::string_view kEndOfReport =
    "------------------------ END OF REPORT ------------------------";
constexpr std::string_view kBlank = ".";

// Thrown inside the parser only, to stop at the first line that does not fit.
struct Stop {
  // 1-based line number.
  int line;
  std::string message;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Splits CR LF lines, refusing what the builder never writes.
Lines SplitReportLines(std::string_view bytes) {
  if (bytes.empty()) throw Stop{1, "the file is empty"};
  if (bytes.starts_with("\xEF\xBB\xBF")) throw Stop{1, "UTF-8 byte order mark: a report is code page 437 text"};
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    throw Stop{1, "UTF-16 text: a report is code page 437 text"};
  }
  Lines lines;
  lines.reserve(bytes.size() / 32 + 1);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const int number = static_cast<int>(lines.size()) + 1;
    const void* lf = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
    const std::string_view raw = bytes.substr(at, end - at);
    // NUL is checked before the line end, so UTF-16 text is reported as an encoding problem rather
    // than a cut-off file.
    if (raw.find('\0') != std::string_view::npos) throw Stop{number, "NUL byte: another encoding, such as UTF-16"};
    if (!lf) throw Stop{number, "the last line has no CR LF (the file is cut off)"};
    if (raw.empty() || raw.back() != '\r') throw Stop{number, "line ends in LF without CR"};
    const std::string_view line = raw.substr(0, raw.size() - 1);
    if (line.find('\r') != std::string_view::npos) throw Stop{number, "CR inside a line"};
    if (line.find('\x1A') != std::string_view::npos) throw Stop{number, "end-of-file mark inside the report"};
    lines.push_back(line);
    // A file ending in CR LF ends the loop with `at` equal to its size.
    at = end + 1;
  }
  return lines;
}

struct Reader {
  const Lines& lines;

  // Reading past the last line reports the line after it as where the report ended too early.
  std::string_view at(std::size_t i) const {
    if (i >= lines.size()) throw Stop{static_cast<int>(lines.size()) + 1, "the report ends too early (cut off?)"};
    return lines[i];
  }
  void expect(std::size_t i, std::string_view text) const {
    if (at(i) != text) throw Stop{static_cast<int>(i) + 1, "expected " + Quoted(text)};
  }
  // The suffix is checked on what follows the label, so the two cannot overlap: "System Memory :
  // 16 meg" gives "16".
  std::string labelled(std::size_t i, const LabelLine& l) const {
    std::string_view line = at(i);
    if (!line.starts_with(l.label) || !line.substr(l.label.size()).ends_with(l.suffix)) {
      throw Stop{static_cast<int>(i) + 1, "expected " + Quoted(std::string(l.label) + "..." + std::string(l.suffix))};
    }
    line.remove_prefix(l.label.size());
    line.remove_suffix(l.suffix.size());
    return std::string(line);
  }
  std::string value(std::size_t i) const { return std::string(ReportLineValue(at(i))); }
};

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "mm-dd-yyyy" and "hh:mm:ss".
bool StampShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '9' ? !AllDigits(text.substr(i, 1)) : text[i] != shape[i]) return false;
  }
  return true;
}

void readHeader(const Reader& r, ReportRecord& rec) {
  for (std::size_t i = 0; i < 5; ++i) r.expect(i, kBlank);
  if (r.at(5) != kTitle) throw Stop{6, "not a TRAVLEX report: expected " + Quoted(kTitle)};
  rec.notice = r.at(6);
  r.expect(7, kBlank);
  rec.company = r.labelled(8, {kForPrefix});
  const std::string created = r.labelled(9, {kCreatedPrefix});
  const std::string_view c = created;
  // Date, infix and time must be exactly 10 + 10 + 8 = 28 characters.
  if (c.size() != 10 + kTimeInfix.size() + 8 || !StampShape(c.substr(0, 10), "99-99-9999") ||
      c.substr(10, kTimeInfix.size()) != kTimeInfix || !StampShape(c.substr(10 + kTimeInfix.size()), "99:99:99")) {
    throw Stop{10, "expected the date as mm-dd-yyyy and the time as hh:mm:ss"};
  }
  rec.date = c.substr(0, 10);
  rec.time = c.substr(10 + kTimeInfix.size());
  const std::string numberText = r.labelled(10, {kNumberPrefix});
  const std::string_view number = numberText;
  // The number is a '-' or a blank followed by digits only, and must fit a 16-bit int: "-32768" is
  // accepted, " 32768" is refused.
  const bool negative = number.starts_with('-');
  if (!(negative || number.starts_with(' ')) || !AllDigits(number.substr(1))) {
    throw Stop{11, "expected the submission number"};
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(number.data() + 1, number.data() + number.size(), value);
  if (ec != std::errc{} || end != number.data() + number.size() || value > 32768 || (!negative && value > 32767)) {
    throw Stop{11, "the submission number is out of range"};
  }
  rec.number = negative ? -value : value;
  r.expect(11, kBlank);
}

// Fixed positions: the heading at index 12, the 24 labelled lines at indexes 14–37, the five
// device lines at 38–42 and a "." at 43.
void readTester(const Reader& r, ReportRecord& rec) {
  r.expect(12, kTesterHeading);
  r.expect(13, kBlank);
  std::size_t i = 14;
  std::size_t field = 0;
  for (const LabelLine& l : kTesterLabels) rec.tester[field++] = r.labelled(i++, l);
  for (const DeviceLabels& d : kDeviceLabels) {
    const std::string both = r.labelled(i, {d.label});
    // The line splits at the first occurrence of the type label.
    const std::size_t split = both.find(d.typeLabel);
    if (split == std::string::npos) throw Stop{static_cast<int>(i) + 1, "expected " + Quoted(d.typeLabel)};
    rec.tester[field++] = both.substr(0, split);
    rec.tester[field++] = both.substr(split + d.typeLabel.size());
    ++i;
  }
  r.expect(i, kBlank);
}

void readProgram(const Reader& r, ReportRecord& rec) {
  r.expect(44, kProgramHeading);
  r.expect(45, kBlank);
  std::size_t i = 46;
  std::size_t field = 0;
  for (const LabelLine& l : kProgramLabels) rec.program[field++] = r.labelled(i++, l);
  r.expect(i++, kDescriptionLabel);
  // The description value is the line after its label, with "." read as empty; it ends at index
  // 57.
  rec.program[field] = r.value(i);
}

// The index just after the description value; variable sections start here.
constexpr std::size_t kAfterProgram = 58;

// Where [".", heading, "."] starts, from `from` on.
std::size_t findSection(const Reader& r, std::size_t from, std::string_view heading) {
  // Returns the first "." / heading / "." run at or after `from`.
  for (std::size_t i = from; i + 2 < r.lines.size(); ++i) {
    if (r.lines[i + 1] == heading && r.lines[i] == kBlank && r.lines[i + 2] == kBlank) return i;
  }
  throw Stop{static_cast<int>(r.lines.size()) + 1,
             "no " + Quoted(heading) + " section (the report is cut off or not a TRAVLEX report)"};
}

std::vector<std::string> values(const Reader& r, std::size_t from, std::size_t to) {
  std::vector<std::string> out;
  out.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) out.emplace_back(ReportLineValue(r.lines[i]));
  return out;
}

// `length` counts the lines between the program block and the problem section. 0 means no
// developer section, and a single "." means an empty one. Otherwise there are two ".", the heading
// and ".", then question/answer pairs and a closing ".": length 7 holds one pair, and length 5 is
// Written with no answers.
void readDeveloper(const Reader& r, ReportRecord& rec, std::size_t problemAt) {
  const std::size_t length = problemAt - kAfterProgram;
  if (length == 0) return;
  if (length == 1) {
    r.expect(kAfterProgram, kBlank);
    rec.developerSection = DeveloperSection::Empty;
    return;
  }
  r.expect(kAfterProgram, kBlank);
  r.expect(kAfterProgram + 1, kBlank);
  r.expect(kAfterProgram + 2, kDeveloperHeading);
  r.expect(kAfterProgram + 3, kBlank);
  if (length < 5 || (length - 5) % 2 != 0) {
    throw Stop{static_cast<int>(problemAt), "the developer's questions and answers do not pair up"};
  }
  r.expect(problemAt - 1, kBlank);
  rec.developerSection = DeveloperSection::Written;
  for (std::size_t i = kAfterProgram + 4; i + 1 < problemAt; i += 2) {
    rec.answers.push_back({r.value(i), r.value(i + 1)});
  }
}

// `configAt` is the "." before the CONFIG.SYS heading, so its lines start 3 further on. A report
// that stops right there has no CONFIG.SYS and no end line. Otherwise it must close with ".", "."
// and the end marker, and everything before those three is CONFIG.SYS.
void readTail(const Reader& r, ReportRecord& rec, std::size_t configAt) {
  const std::size_t from = configAt + 3;
  const std::size_t total = r.lines.size();
  if (from == total) return;  // the machine had no CONFIG.SYS
  if (total < from + 3 || r.lines[total - 1] != kEndOfReport || r.lines[total - 2] != kBlank ||
      r.lines[total - 3] != kBlank) {
    throw Stop{static_cast<int>(total), "no " + Quoted(kEndOfReport) + " line (the report is cut off)"};
  }
  rec.configSys = values(r, from, total - 3);
}

// Each text section runs from just past its own heading triple to the start of the next one's;
// AUTOEXEC.BAT ends where the CONFIG.SYS heading triple starts.
ReportRecord readReport(const Lines& lines) {
  const Reader r{lines};
  ReportRecord rec;
  readHeader(r, rec);
  readTester(r, rec);
  readProgram(r, rec);
  struct Text {
    std::string_view heading;
    std::vector<std::string>* lines;
  };
  const std::array<Text, 4> texts = {{{kProblemHeading, &rec.problem},
                                      {kCorrectHeading, &rec.correctiveAction},
                                      {kApplicHeading, &rec.recommendation},
                                      {kAutoexecHeading, &rec.autoexecBat}}};
  // The search starts at kAfterProgram, so anything before the problem section is left to
  // readDeveloper.
  std::size_t at = findSection(r, kAfterProgram, kProblemHeading);
  readDeveloper(r, rec, at);
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string_view next = t + 1 < texts.size() ? texts[t + 1].heading : kConfigHeading;
    // Searching from `at + 3` skips the current section's own "." / heading / "." lines.
    const std::size_t nextAt = findSection(r, at + 3, next);
    *texts[t].lines = values(r, at + 3, nextAt);
    at = nextAt;
  }
  readTail(r, rec, at);
  return rec;
}

}  // namespace

// Only a line that is exactly "." reads as empty; any other line is returned unchanged.
std::string_view ReportLineValue(std::string_view line) { return line == kBlank ? std::string_view{} : line; }

// Every Stop, from splitting or reading, ends in an empty report with the line and message; other
// exceptions are not caught here.
ParsedReport ParseReport(std::string_view bytes) {
  try {
    const Lines lines = SplitReportLines(bytes);
    return {readReport(lines), {}};
  } catch (const Stop& stop) {
    return {std::nullopt, {stop.line, stop.message}};
  }
}

}  // namespace travlex
