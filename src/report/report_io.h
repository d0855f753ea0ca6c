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

// ZEPT.RPT while it is built: every line collects in `text`, which replaces
// the file whole at the end, so a report is never left half-written; the
// counter on the screen still moves line by line.
struct ReportWriter {
  ReportWriter(Screen& screen, uint8_t attr) : s(screen), counterAttr(attr) {}
  Screen& s;
  uint8_t counterAttr;
  int lines = 0;  // lines written in this report
  std::string text;
};

inline constexpr int kCounterRow = 11;
inline constexpr int kCounterColumn = 44;

// Writes one line with CR LF; an empty or all-blank line becomes ".". A line
// break or end-of-file mark inside the line (a settings text can carry one)
// becomes a blank, so every report line stays one line. Counts the line and
// shows the count, after a blank, at row 11, column 44.
void WriteReportLine(ReportWriter& w, std::string_view line);

}  // namespace travlex
