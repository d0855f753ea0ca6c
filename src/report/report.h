// ZEPT.RPT: the tester and program data, the developer answers, the three free
// texts and the two system files in one plain-text report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace travlex {

// Builds DataDrive:\ZEPT\ZEPT.RPT and then deletes the three free texts. The
// line counter and the messages use textAttr (ColorWindowHilite) and
// frameAttr (ColorWindow). The report replaces ZEPT.RPT whole and atomically.
// A missing TESTER.DAT or PROGRAM.DAT leaves an empty ZEPT.RPT; an input file
// that cannot be read leaves ZEPT.RPT as it was; a report file that cannot be
// written leaves the old one. Each ends the build with a two-second message
// naming the file, the free texts kept. Returns true when the report is
// complete.
bool BuildReport(App& app, uint8_t textAttr, uint8_t frameAttr, std::string_view companyName,
                 std::string_view devLineCount, const DateTime& now);

// The submission number a report file carries on its number line; nullopt
// when the file holds no such line (an empty report, or no report at all).
std::optional<int16_t> ReportSubmissionNumber(Screen& s, std::string_view name);

// The report's date, mm-dd-yyyy, and time, hh:mm:ss, rounded to the second
// (50 hundredths or more count as the next second, carried into the date).
struct ReportStamp {
  std::string date;
  std::string time;
};
ReportStamp FormatReportStamp(const DateTime& now);

// How many developer answers a report copies: DevLineCount rounded ("NoDev"
// is 0), never more than the 20 instruction lines there are.
int DevQuestionCount(std::string_view devLineCount);

// "None", "8087", "80287", "80387" for the results of CoprocessorType.
std::string_view CoprocessorName(int type);

}  // namespace travlex
