// Reading back the report of the largest inputs (those of bench_report.cpp):
// parsing it must take under 5 ms; beside it, its Markdown twin.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "host/headless.h"
#include "report/report.h"
#include "report/report_markdown.h"
#include "report/report_parser.h"
#include "support/report_inputs.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

// ZEPT.RPT of the largest inputs, built by the report builder.
std::string LargestReport() {
  // Builds the report in a fresh temporary drive C with the largest inputs, reads ZEPT.RPT back
  // and removes the directory; any failure aborts, since neither benchmark can run without the
  // report.
  std::string pattern = (fs::temp_directory_path() / "travlex-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  const fs::path root = pattern;
  const fs::path zept = root / "ZEPT";
  fs::create_directories(zept);
  Machine pc;
  pc.dos.mapDrive('C', root);
  pc.dos.enterHostDirectory(zept);
  HeadlessHost host{pc};
  App app{Screen(pc)};
  const test::ReportInputs in = test::LargestReportInputs();
  test::WriteReportInputs(root, zept, in);
  // Only as many instruction lines as the inputs hold are copied into the settings.
  for (std::size_t i = 0; i < in.instructionLines.size(); ++i) app.cfg.InstructionLine[i].text = in.instructionLines[i];
  if (!BuildReport(app, 0x8F, 0x87, in.company, in.devLineCount, DateTime{})) std::abort();
  std::ifstream file(zept / "ZEPT.RPT", std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  std::error_code ec;
  fs::remove_all(root, ec);
  return bytes.str();
}

const std::string& Report() {
  // Built once, on first use, and shared by both benchmarks, so building it is never timed.
  static const std::string report = LargestReport();
  return report;
}

void BM_ParseLargestReport(benchmark::State& state) {
  const std::string& bytes = Report();
  for (auto _ : state) {
    ParsedReport parsed = ParseReport(bytes);
    // A parse that yields no report marks the benchmark as failed.
    if (!parsed.report) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(parsed);
  }
  // The size of the report itself, the same for every iteration.
  state.counters["report_bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseLargestReport)->Unit(benchmark::kMillisecond);

void BM_MarkdownOfLargestReport(benchmark::State& state) {
  // Parsed once before the loop, so only the Markdown writing is timed.
  const ReportRecord report = *ParseReport(Report()).report;
  for (auto _ : state) {
    std::string markdown = ReportMarkdown(report, {}, "ZEPT.RPT");
    benchmark::DoNotOptimize(markdown);
  }
}
BENCHMARK(BM_MarkdownOfLargestReport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace travlex
