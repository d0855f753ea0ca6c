#include "report/report_io.h"

namespace travlex {
namespace {

constexpr std::size_t kWriteChunk = 64 * 1024;

bool meansMissing(int error) {
  return error == doserr::kFileNotFound || error == doserr::kPathNotFound ||
         error == doserr::kInvalidDrive || error == doserr::kDriveNotReady;
}

}  // namespace

ReportInput ReadReportInput(Screen& s, std::string_view name) {
  WholeFile file = ReadWholeFile(s, name);
  if (file.error) return {meansMissing(file.error) ? InputState::Missing : InputState::Unreadable, {}};
  return {InputState::Present, std::move(file.bytes)};
}

void WriteReportLine(ReportWriter& w, std::string_view line) {
  if (w.error) return;
  if (line.find_first_not_of(' ') == std::string_view::npos) line = ".";
  w.pending.append(line);
  w.pending.append("\r\n");
  ++w.lines;
  WriteAt(w.s, " " + std::to_string(w.lines), kCounterRow, kCounterColumn, w.counterAttr);
  if (w.pending.size() >= kWriteChunk) FlushReport(w);
}

int FlushReport(ReportWriter& w) {
  if (w.error || w.pending.empty()) return w.error;
  const Transfer t = FileWrite(w.s, w.handle, w.pending);
  w.pending.clear();
  w.error = t.error;  // -1: a short write, the disk is full
  return w.error;
}

}  // namespace travlex
