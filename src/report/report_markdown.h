// ZEPT.MD: a stored report as Markdown for today's issue trackers (GitHub,
// GitLab), its first line usable as the issue title.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_record.h"

namespace travlex {

// GitHub refuses an issue body longer than this many characters.
inline constexpr std::size_t kMarkdownLimit = 65536;

// The editor's line width: a stored line that ends before the next word
// would have fitted ended where the tester pressed Enter.
inline constexpr std::size_t kTextLineWidth = 60;

// A fact TRAVLEX gathered itself, in UTF-8.
struct CollectedFact {
  std::string title;
  std::string value;
};

// The report as Markdown (UTF-8, LF line ends). `reportName` is the file that
// holds the report whole, named where the system files had to be cut to stay
// within kMarkdownLimit characters; `facts`, when there are any, make the
// section "Collected by TRAVLEX".
std::string ReportMarkdown(const ReportRecord& report, const std::vector<CollectedFact>& facts,
                           std::string_view reportName);

// One line of UTF-8 text as Markdown that reads as that text and nothing
// else: no heading, list, table cell break, code, HTML, link or emphasis can
// start from it. Blanks at both ends are dropped.
std::string MarkdownText(std::string_view utf8, bool atLineStart = true);

}  // namespace travlex
