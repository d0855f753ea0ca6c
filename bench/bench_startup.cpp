// Time from process start to the main menu on a pseudo-terminal that answers
// like a terminal, less the deliberate one-second start-up screen.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
// The start-up screen's 18 timer ticks at 18.2065 ticks per second, about 0.989 seconds, taken off
// every time measured.
constexpr double kStartScreenSeconds = 18 / 18.2065;

// Runs TRAVLEX.EXE in its installation until the menu is drawn; seconds taken.
double secondsToMenu(const fs::path& exe) {
  // The clock starts before the fork, so forking, exec and loading are all counted.
  const auto start = std::chrono::steady_clock::now();
  int master = -1;
  winsize ws{25, 80, 0, 0};
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    // The child runs from the executable's own directory; 127 is its exit status when that or exec
    // fails.
    if (chdir(exe.parent_path().c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  bool menu = false;
  while (!menu) {
    pollfd p{master, POLLIN, 0};
    // Five seconds without output, a read error or the end of output ends the wait with no menu
    // seen, and the result is then -1.
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[8192];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    // Answer the device-attributes query as every terminal does.
    if (const auto q = seen.find("\x1b[c"); q != std::string::npos) {
      // The query is removed once answered so it is not found and answered again in the text kept.
      seen.replace(q, 3, "");
      const char reply[] = "\x1b[?62c";
      if (write(master, reply, sizeof reply - 1) < 0) break;
    }
    // Searched in all output so far, so a title split across two reads still matches.
    menu = seen.find("Zept Report Main Menu") != std::string::npos;
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
  return menu ? elapsed - kStartScreenSeconds : -1;
}

void BM_StartupToMainLoop(benchmark::State& state) {
  const fs::path exe = fs::path(TRAVLEX_EXE_PATH);
  fs::path dir = fs::temp_directory_path() / ("travlex-bench-" + std::to_string(getpid()));
  fs::create_directories(dir / "C" / "ZEPT");
  const fs::path copy = dir / "C" / "ZEPT" / "TRAVLEX.EXE";
  // Runs a copy in a temporary C\ZEPT, named after this process, beside empty TESTER.DAT and
  // PROGRAM.DAT files.
  fs::copy_file(exe, copy, fs::copy_options::overwrite_existing);
  for (const char* name : {"TESTER.DAT", "PROGRAM.DAT"}) {
    FILE* f = fopen((dir / "C" / "ZEPT" / name).c_str(), "wb");
    if (f) fclose(f);
  }
  for (auto _ : state) {
    const double s = secondsToMenu(copy);
    if (s < 0) {
      state.SkipWithError("the main menu did not appear");
      break;
    }
    state.SetIterationTime(s);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartupToMainLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
