#include "report/report_io.h"

#include <algorithm>

namespace travlex {
namespace {

bool meansMissing(int error) {
  return error == doserr::kFileNotFound || error == doserr::kPathNotFound ||
         error == doserr::kInvalidDrive || error == doserr::kDriveNotReady;
}

bool breaksTheLine(char c) { return c == '\r' || c == '\n' || c == '\x1A'; }

}  // namespace

ReportInput ReadReportInput(Screen& s, std::string_view name) {
  WholeFile file = ReadWholeFile(s, name);
  if (file.error) return {meansMissing(file.error) ? InputState::Missing : InputState::Unreadable, {}};
  return {InputState::Present, std::move(file.bytes)};
}

void WriteReportLine(ReportWriter& w, std::string_view line) {
  std::string text(line);
  std::replace_if(text.begin(), text.end(), breaksTheLine, ' ');
  if (text.find_first_not_of(' ') == std::string::npos) text = ".";
  w.text += text;
  w.text += "\r\n";
  ++w.lines;
  WriteAt(w.s, " " + std::to_string(w.lines), kCounterRow, kCounterColumn, w.counterAttr);
}

}  // namespace travlex
