// Report building with the largest inputs the forms allow: 20 developer
// answers, three 20-line texts of 60 characters, and 1 MB each of
// AUTOEXEC.BAT and CONFIG.SYS. Beside it, a plain copy of the same bytes with
// the same durable replace: the floor any report writer stands on.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "host/headless.h"
#include "report/report.h"

namespace travlex {
namespace {
namespace fs = std::filesystem;

constexpr std::size_t kSystemFileBytes = 1 << 20;

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Lines like those of a large AUTOEXEC.BAT, up to `bytes` bytes.
std::string SystemFile(std::string_view prefix, std::size_t bytes) {
  std::string text;
  for (int n = 0; text.size() < bytes; ++n) {
    text += std::string(prefix) + std::to_string(n) + "=C:\\TOOLS\\PACKAGE" + std::to_string(n % 97) +
            "\\BIN;C:\\DOS\r\n";
  }
  return text;
}

std::string FreeText() {
  std::string text;
  for (int n = 0; n < 20; ++n) text += std::string(60, static_cast<char>('a' + n)) + "\r\n";
  return text;
}

// Drive C: in a fresh temporary directory, with every input in place.
struct LargestInputs {
  LargestInputs() {
    std::string pattern = (fs::temp_directory_path() / "travlex-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    zept = root / "ZEPT";
    fs::create_directories(zept);
    pc.dos.mapDrive('C', root);
    pc.dos.enterHostDirectory(zept);

    std::string tester;
    for (int width : kTesterAnswerWidths) tester += std::string(static_cast<std::size_t>(width), '5') + "\r\n";
    Write(zept / "TESTER.DAT", tester + " 41 \r\n");
    std::string program;
    for (int width : {40, 70, 10, 8, 5, 1, 1, 1, 1, 1, 78}) program += std::string(static_cast<std::size_t>(width), '3') + "\r\n";
    Write(zept / "PROGRAM.DAT", program);
    std::string dev;
    for (int n = 0; n < 20; ++n) dev += std::string(60, 'A') + "\r\n";
    Write(zept / "DEV.DAT", dev);
    for (auto& row : app.cfg.InstructionLine) row.text = std::string(40, 'Q');
    Write(root / "AUTOEXEC.BAT", SystemFile("SET PATH", kSystemFileBytes));
    Write(root / "CONFIG.SYS", SystemFile("DEVICE", kSystemFileBytes));
    writeFreeTexts();
  }
  ~LargestInputs() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void writeFreeTexts() const {
    for (const char* name : {"PROBLEM.TMP", "CORRECT.TMP", "APPLIC.TMP"}) Write(zept / name, FreeText());
  }

  fs::path root;
  fs::path zept;
  Machine pc;
  HeadlessHost host{pc};
  App app{Screen(pc)};
};

void BM_ReportLargestInputs(benchmark::State& state) {
  LargestInputs in;
  for (auto _ : state) {
    state.PauseTiming();
    in.writeFreeTexts();
    state.ResumeTiming();
    const bool done = BuildReport(in.app, 0x8F, 0x87, "Widget Works Inc.", "   20", DateTime{});
    if (!done) state.SkipWithError("report not built");
  }
  const auto bytes = fs::file_size(in.zept / "ZEPT.RPT");
  state.counters["report_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReportLargestInputs)->Unit(benchmark::kMillisecond);

// The same two system files copied, no layout, and stored the way the report
// is: a new file beside the old one, written in 64 KB pieces, its mode set,
// flushed to disk, renamed over the old one, the directory flushed. The floor
// any report writer that keeps its atomic and durable replace stands on.
bool CopyDurably(const std::vector<fs::path>& inputs, const fs::path& target) {
  const std::string temp = target.string() + ".$$$";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return false;
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (const fs::path& input : inputs) {
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    ok = ok && in >= 0;
    for (ssize_t got = 1; ok && got > 0;) {
      got = ::read(in, buffer.data(), buffer.size());
      ok = got >= 0 && ::write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
    }
    if (in >= 0) ::close(in);
  }
  ok = ok && ::fchmod(out, 0644) == 0 && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

void BM_ReportPlainCopyFloor(benchmark::State& state) {
  LargestInputs in;
  for (auto _ : state) {
    if (!CopyDurably({in.root / "AUTOEXEC.BAT", in.root / "CONFIG.SYS"}, in.zept / "COPY.RPT")) {
      state.SkipWithError("copy failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kSystemFileBytes));
}
BENCHMARK(BM_ReportPlainCopyFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace travlex
