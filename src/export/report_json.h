// A report as JSON: every field by a stable name (docs/report.schema.json).
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "report/report_record.h"

namespace travlex {

inline constexpr int kReportJsonVersion = 1;

// Text in UTF-8; the blanks the forms pad answers with are dropped.
nlohmann::ordered_json ReportJson(const ReportRecord& report, std::string_view file, std::string_view sha256);

// The free texts and system files by their JSON and database names.
struct ReportText {
  std::string_view key;
  const std::vector<std::string>* lines;  // null: the machine had no such file
};
std::vector<ReportText> ReportTexts(const ReportRecord& report);

// Report text (code page 437) as UTF-8 without trailing blanks.
std::string ExportText(std::string_view reportText);

std::string_view DeveloperSectionName(DeveloperSection section);

}  // namespace travlex
