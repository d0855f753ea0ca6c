// The report builder's two ends: whole input files read with their state, and
// the one step every report line goes through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace travlex {

enum class InputState { Present, Missing, Unreadable };

struct ReportInput {
  InputState state = InputState::Missing;
  std::string bytes;  // the whole file, when present
};

// Opens, reads whole and closes one input file. Only "no such file" (or no
// such directory or drive) counts as missing; anything else that stops the
// open or a read is Unreadable.
ReportInput ReadReportInput(Screen& s, std::string_view name);

// ZEPT.RPT while it is written. Lines collect in `pending` and go to the file
// in large writes; the counter on the screen still moves line by line.
struct ReportWriter {
  ReportWriter(Screen& screen, int fileHandle, uint8_t attr)
      : s(screen), handle(fileHandle), counterAttr(attr) {}
  Screen& s;
  int handle;
  uint8_t counterAttr;
  int lines = 0;   // lines written in this report
  int error = 0;   // first failed write; nothing is written after it
  std::string pending;
};

inline constexpr int kCounterRow = 11;
inline constexpr int kCounterColumn = 44;

// Writes one line with CR LF; an empty or all-blank line becomes ".". Counts
// it and shows the count, after a blank, at row 11, column 44.
void WriteReportLine(ReportWriter& w, std::string_view line);
// Sends what is pending to the file; returns the writer's error (0 when fine).
int FlushReport(ReportWriter& w);

}  // namespace travlex
