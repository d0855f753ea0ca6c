// Arbitrary bytes as a report file handed to travlex-export. Whatever the
// parser accepts must export: to JSON that parses again with the same
// fields, and to Markdown; what it refuses names a line of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "export/report_json.h"
#include "report/report_markdown.h"
#include "report/report_parser.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

std::size_t LineCount(std::string_view bytes) {
  std::size_t n = 1;
  for (const char c : bytes) n += c == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const travlex::ParsedReport parsed = travlex::ParseReport(bytes);
  if (!parsed.report) {
    Require(parsed.error.line >= 1 && static_cast<std::size_t>(parsed.error.line) <= LineCount(bytes) + 1);
    Require(!parsed.error.message.empty());
    return 0;
  }
  const travlex::ReportRecord& r = *parsed.report;
  const nlohmann::ordered_json exported = travlex::ReportJson(r, "ZEPT.RPT", std::string(64, '0'));
  const nlohmann::ordered_json again = nlohmann::ordered_json::parse(exported.dump());
  Require(again == exported);
  Require(again["tester"].size() == r.tester.size() && again["program"].size() == r.program.size());
  Require(again["developerAnswers"].size() == r.answers.size());
  Require(again["texts"]["problemDescription"].size() == r.problem.size());
  Require(again["submissionNumber"] == r.number);
  const std::string markdown = travlex::ReportMarkdown(r, {}, "ZEPT.RPT");
  Require(!markdown.empty() && markdown.find('\r') == std::string::npos);
  return 0;
}
