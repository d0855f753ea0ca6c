#include "report/report_io.h"

namespace travlex {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;

bool meansMissing(int error) {
  return error == doserr::kFileNotFound || error == doserr::kPathNotFound ||
         error == doserr::kInvalidDrive || error == doserr::kDriveNotReady;
}

}  // namespace

ReportInput ReadReportInput(Screen& s, std::string_view name) {
  const FileHandleResult f = FileOpen(s, name, 0, 4);
  if (f.error) return {meansMissing(f.error) ? InputState::Missing : InputState::Unreadable, {}};
  ReportInput in{InputState::Present, {}};
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const Transfer t = FileRead(s, f.handle, chunk);
    in.bytes.append(chunk, 0, static_cast<std::size_t>(t.count));
    if (t.error > 0) in.state = InputState::Unreadable;
    if (t.error) break;  // -1 is a short read: the end of the file
  }
  FileClose(s, f.handle);
  if (in.state != InputState::Present) in.bytes.clear();
  return in;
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
