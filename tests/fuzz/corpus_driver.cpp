// Runs a fuzz target's entry point over saved inputs, as an ordinary test:
// the empty input first (as libFuzzer does), then every file of each
// directory (or each file) named on the command line, in name order. A
// finding aborts the process, naming the input it came from. No signal
// handler is installed here, and one installed by the code under test fails
// the run: the sanitizer's own report must stay what a finding prints.
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

constexpr std::array kWatchedSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct Handlers {
  std::array<struct sigaction, kWatchedSignals.size()> action{};

  static Handlers Now() {
    Handlers h;
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) ::sigaction(kWatchedSignals[i], nullptr, &h.action[i]);
    return h;
  }
  // The signal whose handler differs from `before`, or 0.
  int changedSince(const Handlers& before) const {
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
      const bool same = action[i].sa_handler == before.action[i].sa_handler &&
                        (action[i].sa_flags & SA_SIGINFO) == (before.action[i].sa_flags & SA_SIGINFO);
      if (!same) return kWatchedSignals[i];
    }
    return 0;
  }
};

std::vector<fs::path> InputsOf(const fs::path& place) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_regular_file(place, ec)) return {place};
  if (!fs::is_directory(place, ec)) {
    std::fprintf(stderr, "no inputs at %s\n", place.c_str());
    return files;
  }
  for (const fs::directory_entry& e : fs::directory_iterator(place)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The bytes in a block of exactly their size, so that the sanitizer sees a
// read one byte past them.
void RunBytes(const std::string& bytes) {
  auto block = std::make_unique<uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), block.get());
  LLVMFuzzerTestOneInput(block.get(), bytes.size());
}

void RunFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    std::exit(2);
  }
  std::fprintf(stderr, "input %s (%zu bytes)\n", file.c_str(), bytes.size());
  RunBytes(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const Handlers atStart = Handlers::Now();
  const auto checkHandlers = [&](const char* after) {
    if (const int sig = Handlers::Now().changedSince(atStart)) {
      std::fprintf(stderr, "the handler of signal %d was changed by %s: it would hide a sanitizer's report\n", sig, after);
      std::exit(3);
    }
  };
  RunBytes({});
  checkHandlers("the empty input");
  std::size_t count = 1;
  for (int i = 1; i < argc; ++i) {
    for (const fs::path& file : InputsOf(argv[i])) {
      RunFile(file);
      checkHandlers(file.c_str());
      ++count;
    }
  }
  std::fprintf(stderr, "%zu inputs passed\n", count);
  return 0;
}
