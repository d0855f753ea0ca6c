/*
 * Turns a ReportRecord into ordered JSON, whose keys keep the order they are inserted in. Every
 * text passes through ExportText, which drops trailing blanks and converts code page 437 to UTF-8.
 * ReportTexts pairs each free text with its key, so every writer that uses it names the texts the
 * same way.
 */
#include "export/report_json.h"

#include "report/text_utf8.h"

namespace travlex {
namespace {

// Pairs each name's key with the value at the same index; N ties both arrays to one length, so a
// mismatch fails to compile.
template <std::size_t N>
nlohmann::ordered_json Fields(const std::array<ReportFieldName, N>& names, const std::array<std::string, N>& values) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < N; ++i) object[std::string(names[i].key)] = ExportText(values[i]);
  return object;
}

nlohmann::ordered_json Lines(const std::vector<std::string>& lines) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  // Each line becomes one string element; an empty vector gives an empty array.
  for (const std::string& l : lines) array.push_back(ExportText(l));
  return array;
}

}  // namespace

std::string ExportText(std::string_view reportText) {
  // A text that is empty or all blanks finds no non-blank character, so npos gives an empty
  // string: "AB  " becomes "AB" and "   " becomes "".
  const std::size_t last = reportText.find_last_not_of(' ');
  return Cp437ToUtf8(last == std::string_view::npos ? std::string_view{} : reportText.substr(0, last + 1));
}

std::string_view DeveloperSectionName(DeveloperSection section) {
  switch (section) {
    case DeveloperSection::Absent: return "absent";
    case DeveloperSection::Empty: return "empty";
    case DeveloperSection::Written: return "written";
  }
  // Reached only for a value outside the three named enumerators, which is reported as absent.
  return "absent";
}

std::vector<ReportText> ReportTexts(const ReportRecord& r) {
  // The pointers point into r, so the list must not be used once r is gone; a missing CONFIG.SYS
  // gives a null pointer.
  return {{"problemDescription", &r.problem},
          {"correctiveAction", &r.correctiveAction},
          {"applicationRecommendation", &r.recommendation},
          {"autoexecBat", &r.autoexecBat},
          {"configSys", r.configSys ? &*r.configSys : nullptr}};
}

nlohmann::ordered_json ReportJson(const ReportRecord& r, std::string_view file, std::string_view sha256) {
  nlohmann::ordered_json answers = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < r.answers.size(); ++i) {
    // Answers are numbered from 1 in their stored order, so the third element carries number 3.
    answers.push_back({{"number", i + 1},
                       {"question", ExportText(r.answers[i].question)},
                       {"answer", ExportText(r.answers[i].answer)}});
  }
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  // A text with null lines is written as JSON null, which keeps it apart from a text that is
  // present but empty, written as [].
  for (const ReportText& t : ReportTexts(r)) texts[std::string(t.key)] = t.lines ? Lines(*t.lines) : nlohmann::ordered_json();
  return {{"version", kReportJsonVersion},
          {"file", std::string(file)},
          {"sha256", std::string(sha256)},
          {"submissionNumber", r.number},
          {"date", r.date},
          {"time", r.time},
          {"company", ExportText(r.company)},
          {"notice", ExportText(r.notice)},
          {"tester", Fields(kTesterFieldNames, r.tester)},
          {"program", Fields(kProgramFieldNames, r.program)},
          {"developerSection", std::string(DeveloperSectionName(r.developerSection))},
          {"developerAnswers", std::move(answers)},
          {"texts", std::move(texts)}};
}

}  // namespace travlex
