// Reading a stored report (ZEPT.RPT or an archived ZEPT.nnn) back into its
// fields, for ZEPT.MD and for the developer's export.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/report_record.h"

namespace travlex {

struct ReportParseError {
  int line = 0;  // 1-based line of the report the reading stopped at
  std::string message;
};

struct ParsedReport {
  std::optional<ReportRecord> report;
  ReportParseError error;  // when there is no report
};

// The bytes must be a report as the builder writes it: code page 437 text,
// every line ending in CR LF, the builder's layout line by line. Anything
// else (another encoding, a cut-off file, another kind of file) gives no
// report and the line where the reading stopped.
ParsedReport ParseReport(std::string_view bytes);

// A whole-line value as the report holds it: "." stands for an empty line.
std::string_view ReportLineValue(std::string_view line);

}  // namespace travlex
