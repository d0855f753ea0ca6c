// Arbitrary bytes as the files a report is built from. The input is cut as
//   bytes 0-1  two bits per file: 0 missing, 1 and 2 present, 3 a directory
//              of that name (a file that cannot be read)
//   byte 2     when its three top bits are set, PROBLEM.TMP is its part
//              repeated up to 2^(low three bits) KB, so that the largest
//              reports take more than one large write
//   bytes 3-7  DevLineCount
//   the rest   cut at 0xFF bytes into TESTER.DAT, PROGRAM.DAT, DEV.DAT,
//              PROBLEM.TMP, CORRECT.TMP, APPLIC.TMP, C:\AUTOEXEC.BAT and
//              C:\CONFIG.SYS; the last takes all that remains.
// Each file is read back whole and split into lines, TESTER.DAT is loaded
// into the tester data, and a report is built and compared with what these
// files must give: its head by the values' places, the rest line for line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.h"
#include "app/tester_file.h"
#include "fuzz_drive.h"
#include "host/headless.h"
#include "report/report.h"
#include "report/report_io.h"

namespace {

using namespace travlex;
namespace fs = std::filesystem;

void Require(bool ok) {
  if (!ok) std::abort();
}

enum class Kind { Missing, Present, Directory };

struct InputFile {
  std::string_view name;
  bool inRoot;  // C:\ rather than C:\ZEPT
  std::string_view heading;  // of a copied file
};
enum : std::size_t { kTester, kProgram, kDev, kProblem, kCorrect, kApplic, kAutoexec, kConfig, kFiles };
constexpr std::array<InputFile, kFiles> kInputs = {{
    {"TESTER.DAT", false, ""},
    {"PROGRAM.DAT", false, ""},
    {"DEV.DAT", false, ""},
    {"PROBLEM.TMP", false, "----- PROBLEM DESCRIPTION: -----"},
    {"CORRECT.TMP", false, "----- CORRECTIVE ACTION: -----"},
    {"APPLIC.TMP", false, "----- APPLICATION RECOMMENDATION: -----"},
    {"AUTOEXEC.BAT", true, "----- AUTOEXEC.BAT file: -----"},
    {"CONFIG.SYS", true, "----- CONFIG.SYS file: -----"},
}};

constexpr DateTime kNow{1994, 3, 5, 9, 7, 4, 50};
constexpr std::string_view kCompany = "Widget Works Inc.";
constexpr uint8_t kTextAttr = 0x8F;
constexpr uint8_t kFrameAttr = 0x87;

struct Case {
  std::array<Kind, kFiles> kind{};
  std::array<std::string, kFiles> bytes;
  std::string devLineCount;
};

Case Parse(std::string_view in) {
  constexpr std::size_t kHeader = 8;
  std::string header(in.substr(0, std::min(in.size(), kHeader)));
  header.resize(kHeader, '\0');
  in.remove_prefix(std::min(in.size(), kHeader));

  Case c;
  const unsigned states = static_cast<uint8_t>(header[0]) | static_cast<uint8_t>(header[1]) << 8;
  for (std::size_t i = 0; i < kFiles; ++i) {
    const unsigned s = (states >> (2 * i)) & 3;
    c.kind[i] = s == 0 ? Kind::Missing : s == 3 ? Kind::Directory : Kind::Present;
  }
  for (std::size_t i = 0; i < kFiles; ++i) {
    const std::size_t end = i + 1 < kFiles ? in.find('\xFF') : std::string_view::npos;
    c.bytes[i] = std::string(in.substr(0, end));
    in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  }
  const uint8_t repeat = static_cast<uint8_t>(header[2]);
  if ((repeat & 0xE0) == 0xE0) {
    const std::string part = c.bytes[kProblem];
    const std::size_t target = std::size_t{1024} << (repeat & 7);
    while (!part.empty() && c.bytes[kProblem].size() < target) c.bytes[kProblem] += part;
  }
  c.devLineCount = header.substr(3, 5);
  for (std::size_t i = 0; i < kFiles; ++i) {
    if (c.kind[i] != Kind::Present) c.bytes[i].clear();
  }
  return c;
}

fs::path HostPath(const fuzz::Drive& drive, const InputFile& f) {
  return (f.inRoot ? drive.root() : drive.zept()) / std::string(f.name);
}

std::string DosPath(const App& app, const InputFile& f) {
  return f.inRoot ? "C:\\" + std::string(f.name) : app.dataFile(f.name);
}

void LayOut(const fuzz::Drive& drive, const Case& c) {
  fuzz::RemoveHostFile(drive.zept() / "ZEPT.RPT");
  for (std::size_t i = 0; i < kFiles; ++i) {
    const fs::path p = HostPath(drive, kInputs[i]);
    fuzz::RemoveHostFile(p);
    if (c.kind[i] == Kind::Present) fuzz::PutHostFile(p, c.bytes[i]);
    if (c.kind[i] == Kind::Directory) fs::create_directory(p);
  }
}

std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Lines hold no line ends (an end-of-file mark inside the text is kept as a
// character), and written back with CR LF they split the same.
void CheckLines(std::string_view bytes, const std::vector<std::string_view>& lines) {
  std::string again;
  for (std::string_view l : lines) {
    Require(l.find_first_of("\r\n") == std::string_view::npos);
    Require(l.data() >= bytes.data() && l.data() + l.size() <= bytes.data() + bytes.size());
    again.append(l).append("\r\n");
  }
  const auto split = SplitTextLines(again);
  Require(split.size() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) Require(split[i] == lines[i]);
}

std::vector<std::string_view> LinesOf(const Case& c, std::size_t file) { return SplitTextLines(c.bytes[file]); }

std::string_view Line(const std::vector<std::string_view>& lines, std::size_t k) {
  return k >= 1 && k <= lines.size() ? lines[k - 1] : std::string_view{};
}

void CheckReads(App& app, const Case& c) {
  for (std::size_t i = 0; i < kFiles; ++i) {
    const ReportInput in = ReadReportInput(app.scr, DosPath(app, kInputs[i]), std::string::npos);
    const InputState want = c.kind[i] == Kind::Present   ? InputState::Present
                            : c.kind[i] == Kind::Missing ? InputState::Missing
                                                         : InputState::Unreadable;
    Require(in.state == want);
    Require(in.bytes == c.bytes[i]);
    CheckLines(in.bytes, SplitTextLines(in.bytes));
  }
}

void CheckTesterLoad(App& app, const Case& c) {
  const std::string sentinel = "\x01unchanged";
  app.state.tester.answers.fill(sentinel);
  app.state.SubmissionCounter = 12345;
  LoadTesterFile(app);
  if (c.kind[kTester] != Kind::Present) {
    for (const std::string& a : app.state.tester.answers) Require(a == sentinel);
    Require(app.state.SubmissionCounter == 12345);
    return;
  }
  // Line input and the report's line split must agree on every line.
  const auto lines = LinesOf(c, kTester);
  for (std::size_t k = 1; k <= kTesterAnswerCount; ++k) Require(app.state.tester.answers[k - 1] == Line(lines, k));
  Require(app.state.SubmissionCounter == IntegerValue(Line(lines, kTesterAnswerCount + 1)));
}

// A value as the report writes it: an end-of-file mark (or a line break,
// which only a settings text can hold) becomes a blank.
std::string Clean(std::string_view value) {
  std::string out(value);
  for (char& ch : out) {
    if (ch == '\r' || ch == '\n' || ch == '\x1A') ch = ' ';
  }
  return out;
}

std::string Shown(std::string_view line) {
  const std::string clean = Clean(line);
  return clean.find_first_not_of(' ') == std::string::npos ? "." : clean;
}

// Everything after P.11, up to where the build stops; false when it stops.
bool ExpectedTail(const App& app, const Case& c, std::vector<std::string>& out) {
  if (c.kind[kDev] == Kind::Directory) return false;
  if (c.kind[kDev] == Kind::Present) {
    const int n = DevQuestionCount(c.devLineCount);
    if (!c.bytes[kDev].empty() && n > 0) {
      const auto answers = LinesOf(c, kDev);
      for (std::string_view l : {".", ".", "----- SPECIAL DEVELOPER INFORMATION: -----", "."}) out.emplace_back(l);
      for (int i = 1; i <= n; ++i) {
        out.push_back(Shown(app.cfg.InstructionLine[static_cast<std::size_t>(i - 1)].text));
        out.push_back(Shown(Line(answers, static_cast<std::size_t>(i))));
      }
    }
    out.emplace_back(".");
  }
  for (std::size_t i = kProblem; i <= kConfig; ++i) {
    out.emplace_back(".");
    out.emplace_back(kInputs[i].heading);
    out.emplace_back(".");
    if (c.kind[i] == Kind::Directory) return false;
    for (std::string_view l : LinesOf(c, i)) out.push_back(Shown(l));
  }
  if (c.kind[kConfig] == Kind::Present) {
    out.emplace_back(".");
    out.emplace_back(".");
    out.emplace_back("------------------------ END OF REPORT ------------------------");
  }
  return true;
}

// Report line number, data line and what follows the value on the line.
struct ValuePlace {
  std::size_t reportLine;
  std::size_t dataLine;
  std::string_view suffix;
};
constexpr ValuePlace kTesterPlaces[] = {
    {15, 1, ""},  {16, 2, ""},  {17, 3, ""},  {18, 4, ""},  {19, 5, ""},      {20, 6, ""},
    {21, 7, ""},  {22, 8, ""},  {24, 10, ""}, {25, 11, ""}, {26, 12, ""},     {28, 13, " meg"},
    {29, 14, ""}, {32, 17, " meg"}, {33, 18, ""}, {35, 20, ""}, {36, 21, ""}, {37, 22, ""},
    {38, 23, ""}, {39, 25, ""}, {40, 27, ""},  {41, 29, ""}, {42, 31, ""},    {43, 33, ""},
};
constexpr ValuePlace kProgramPlaces[] = {
    {47, 1, ""}, {48, 2, ""}, {49, 3, " bytes"}, {50, 4, ""}, {51, 5, ""},
    {52, 6, ""}, {53, 7, ""}, {54, 8, ""},       {55, 9, ""},
};
constexpr std::size_t kHeadLines = 58;

void CheckHead(const Case& c, const std::vector<std::string>& report) {
  const auto tester = LinesOf(c, kTester);
  const auto program = LinesOf(c, kProgram);
  for (std::size_t k = 1; k <= 5; ++k) Require(report[k - 1] == ".");
  Require(report[8] == "                For: " + std::string(kCompany));
  Require(report[9] == "                Report Created : 03-05-1994   Time : 09:07:05");
  std::string number = CounterText(IntegerValue(Line(tester, kTesterAnswerCount + 1)));
  number.pop_back();
  Require(report[10] == "                Report Submission Number:" + number);
  Require(report[12] == "----- TESTER INFORMATION: -----");
  Require(report[44] == "----- PROGRAM INFORMATION: -----");
  for (const ValuePlace& p : kTesterPlaces) {
    Require(report[p.reportLine - 1].ends_with(Clean(Line(tester, p.dataLine)) + std::string(p.suffix)));
  }
  for (std::size_t field = 24; field <= 32; field += 2) {
    Require(report[field / 2 + 26].find(Clean(Line(tester, field)) + "  ") != std::string::npos);
  }
  for (const ValuePlace& p : kProgramPlaces) {
    Require(report[p.reportLine - 1].ends_with(Clean(Line(program, p.dataLine)) + std::string(p.suffix)));
  }
  Require(report[57] == Shown(Line(program, 11)));
}

// The report as lines; every one ends in CR LF.
std::vector<std::string> ReportLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    Require(end != std::string::npos);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void CheckBuild(const fuzz::Drive& drive, App& app, const Case& c) {
  bool complete = false;
  try {
    complete = BuildReport(app, kTextAttr, kFrameAttr, kCompany, c.devLineCount, kNow);
  } catch (const ScriptExhausted&) {
    std::abort();  // the builder never asks for a key
  }
  const std::vector<std::string> report = ReportLines(ReadHost(drive.zept() / "ZEPT.RPT"));
  for (const std::string& l : report) {
    Require(!l.empty() && l.find_first_not_of(' ') != std::string::npos);
    Require(l.find_first_of("\r\n\x1A") == std::string::npos);
  }

  const bool headWritten = c.kind[kTester] == Kind::Present && c.kind[kProgram] == Kind::Present;
  std::vector<std::string> tail;
  const bool expectComplete = headWritten && ExpectedTail(app, c, tail);
  Require(complete == expectComplete);
  // A report is stored only whole: a missing data file leaves it empty, an
  // unreadable input leaves none at all.
  if (!complete) {
    Require(report.empty());
  } else {
    Require(report.size() == kHeadLines + tail.size());
    CheckHead(c, report);
    for (std::size_t i = 0; i < tail.size(); ++i) Require(report[kHeadLines + i] == tail[i]);
    const std::string count = " " + std::to_string(report.size());
    Require(ScreenText(app.scr.pc, kCounterRow).substr(kCounterColumn - 1, count.size()) == count);
  }
  for (std::size_t i = kProblem; i <= kApplic; ++i) {
    const fs::path p = HostPath(drive, kInputs[i]);
    if (complete) Require(!fs::exists(p));
    if (!complete && c.kind[i] == Kind::Present) Require(ReadHost(p) == c.bytes[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const ConfigFields builtIn = BuiltInConfiguration();
  const Case c = Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const fuzz::Drive& drive = fuzz::TheDrive();
  LayOut(drive, c);
  fuzz::Pc pc(drive);
  pc.app.cfg = builtIn;
  CheckReads(pc.app, c);
  CheckTesterLoad(pc.app, c);
  CheckBuild(drive, pc.app, c);
  return 0;
}
