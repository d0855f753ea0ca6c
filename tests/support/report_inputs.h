// The files a report is built from, as data: the tests' reports and the
// benchmarks' largest inputs are written from one of these.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/tester_file.h"

namespace travlex::test {

struct ReportInputs {
  std::string company = "Widget Works Inc.";
  std::vector<std::string> tester;   // TESTER.DAT lines 1-33
  std::string counterLine = " 7 ";   // line 34
  std::vector<std::string> program;  // PROGRAM.DAT lines 1-11
  std::optional<std::vector<std::string>> dev;  // DEV.DAT
  std::string devLineCount = "NoDev";
  std::array<std::string, 20> instructionLines{};
  std::optional<std::vector<std::string>> problem, correct, applic, autoexec, config;
};

inline std::string CrlfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

inline void WriteInputFile(const std::filesystem::path& file, const std::optional<std::vector<std::string>>& lines) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (!lines) return;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << CrlfLines(*lines);
}

// Writes the inputs into C:\ (root) and C:\ZEPT (zept).
inline void WriteReportInputs(const std::filesystem::path& root, const std::filesystem::path& zept,
                              const ReportInputs& in) {
  std::vector<std::string> tester = in.tester;
  tester.push_back(in.counterLine);
  WriteInputFile(zept / "TESTER.DAT", tester);
  WriteInputFile(zept / "PROGRAM.DAT", in.program);
  WriteInputFile(zept / "DEV.DAT", in.dev);
  WriteInputFile(zept / "PROBLEM.TMP", in.problem);
  WriteInputFile(zept / "CORRECT.TMP", in.correct);
  WriteInputFile(zept / "APPLIC.TMP", in.applic);
  WriteInputFile(root / "AUTOEXEC.BAT", in.autoexec);
  WriteInputFile(root / "CONFIG.SYS", in.config);
}

// Lines like those of a large AUTOEXEC.BAT, up to `bytes` bytes.
inline std::vector<std::string> LargeSystemFile(std::string_view prefix, std::size_t bytes) {
  std::vector<std::string> lines;
  std::size_t size = 0;
  for (int n = 0; size < bytes; ++n) {
    lines.push_back(std::string(prefix) + std::to_string(n) + "=C:\\TOOLS\\PACKAGE" + std::to_string(n % 97) +
                    "\\BIN;C:\\DOS");
    size += lines.back().size() + 2;
  }
  return lines;
}

// The largest inputs the forms allow, as bench/bench_report.cpp builds them:
// every answer at its full width, 20 developer answers, three 20-line texts
// of 60 characters, 1 MB each of AUTOEXEC.BAT and CONFIG.SYS.
inline ReportInputs LargestReportInputs() {
  ReportInputs in;
  for (int width : kTesterAnswerWidths) in.tester.push_back(std::string(static_cast<std::size_t>(width), '5'));
  in.counterLine = " 41 ";
  for (int width : {40, 70, 10, 8, 5, 1, 1, 1, 1, 1, 78}) {
    in.program.push_back(std::string(static_cast<std::size_t>(width), '3'));
  }
  in.dev = std::vector<std::string>(20, std::string(60, 'A'));
  in.devLineCount = "   20";
  for (auto& q : in.instructionLines) q = std::string(40, 'Q');
  std::vector<std::string> text;
  for (int n = 0; n < 20; ++n) text.push_back(std::string(60, static_cast<char>('a' + n)));
  in.problem = in.correct = in.applic = text;
  in.autoexec = LargeSystemFile("SET PATH", 1 << 20);
  in.config = LargeSystemFile("DEVICE", 1 << 20);
  return in;
}

}  // namespace travlex::test
