// Drives the real TRAVLEX.EXE in a tmux terminal of its own (a private tmux
// server per session, so tests can run side by side).
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

namespace travlex::e2e {

// A fresh installation: <tmp>/C/ZEPT with TRAVLEX.EXE and TRAVLEX.HLP.
class Installation {
 public:
  Installation();
  ~Installation();
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;
  const std::filesystem::path& root() const { return root_; }  // drive C:
  std::filesystem::path zept() const { return root_ / "ZEPT"; }

 private:
  std::filesystem::path base_;
  std::filesystem::path root_;
};

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in `dir` in an 80x25 terminal.
  TmuxSession(const std::filesystem::path& dir, const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names ("F1", "Escape", "Enter") or literal text with literal = true.
  void send(std::string_view keys, bool literal = false);
  std::string screen() const;  // the visible 25 rows
  std::string screenWithColors() const;  // with the SGR sequences of each cell
  // A tmux format of the pane ("#{alternate_on}", "#{cursor_flag}").
  std::string query(std::string_view format) const;
  std::string cursor() const;  // "x,y" (0-based) and whether it is shown
  void resize(int columns, int rows);
  std::string command(const std::string& args) const { return tmux(args); }
  std::string row(int r) const;  // 1-based
  // Waits until the screen contains text; false after the timeout.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool waitForGone(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::string tmux(const std::string& args) const;
  std::string socket_;
};

// Types the four company lines into \SETCOMPANY's prompts, confirms and
// saves them; empty when the program then ended, else what went wrong.
std::string EnterAndSaveCompany(TmuxSession& t, const std::array<std::string, 4>& lines);

// Polls `done` until it holds; false after the timeout.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// F10 from the menu, Y, then N to "Create another": the run ends. `said`, when
// given, must show between Y and the last question. Empty when every step
// showed as it should; otherwise the step that did not.
inline std::string CreateReportAndQuit(TmuxSession& t, std::string_view said = {},
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  t.send("F10");
  if (!t.waitFor("Are you sure? 'Y'es or 'N'o")) return "no \"Are you sure?\"";
  t.send("y", true);
  if (!said.empty() && !t.waitFor(said)) return "no \"" + std::string(said) + "\"";
  if (!t.waitFor("Create another ZEPT REPORT? 'Y'es or 'N'o", timeout)) return "no \"Create another\"";
  t.send("n", true);
  if (!t.waitFor("[exit 0]")) return "no exit";
  return {};
}

// A shell command line run in `dir` with no terminal at all: standard input
// from /dev/null, a session of its own, output and errors caught in files
// under `scratch`.
struct RunResult {
  int code = -1;  // the exit status, -1 when it did not exit
  std::string out;
  std::string err;
};
RunResult RunWithoutTerminal(const std::filesystem::path& dir, const std::string& command,
                             const std::filesystem::path& scratch);

// A host file's whole contents, and a host file written whole.
inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

}  // namespace travlex::e2e
