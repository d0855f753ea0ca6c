/*
 * Runs the real program inside its own tmux server and reads its screen back through tmux
 * commands. Installation lays out a temporary drive tree holding copies of the built files. A
 * TmuxSession starts one detached 80x25 pane, and every later call goes through tmux(), which
 * shells out via capture() and returns tmux's standard output. The wait helpers poll screen()
 * every 50 ms. RunWithoutTerminal does the opposite: it runs a command through std::system with no
 * terminal and collects its output from files.
 */
#include "e2e/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace travlex::e2e {
namespace fs = std::filesystem;

namespace {

// Wraps s in single quotes and turns each embedded quote into '\'' (close, escaped quote, reopen),
// so it's becomes 'it'\''s'.
std::string shellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Reads the command's whole standard output until fread returns 0. The exit status from pclose is
// dropped, and a failed popen gives an empty string.
std::string capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

}  // namespace

Installation::Installation() {
  std::string pattern = (fs::temp_directory_path() / "travlex-e2e-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in the buffer in place, so pattern then names the created
  // directory.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  base_ = pattern;
  root_ = base_ / "C";
  fs::create_directories(zept());
  // Both files are copied from the directory of the built executable; copy_file throws if either
  // is missing.
  const fs::path built = fs::path(TRAVLEX_EXE_PATH).parent_path();
  fs::copy_file(built / "TRAVLEX.EXE", zept() / "TRAVLEX.EXE");
  fs::copy_file(built / "TRAVLEX.HLP", zept() / "TRAVLEX.HLP");
}

Installation::~Installation() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(base_, ec);
}

TmuxSession::TmuxSession(const fs::path& dir, const std::string& command) {
  static std::atomic<int> counter{0};
  // A name per process and per session gives each session its own tmux server, so parallel tests
  // never share panes.
  socket_ = "travlex-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // The echo leaves "[exit N]" on screen for tests to wait on, and the sleep keeps the pane alive
  // so the final screen can still be captured.
  const std::string inner = "cd " + shellQuote(dir.string()) + " && " + command + "; echo \"[exit $?]\"; sleep 600";
  // inner is quoted once for sh -c and again so the whole env line reaches new-session as a single
  // argument.
  tmux("new-session -d -x 80 -y 25 " + shellQuote("env -u NO_COLOR TERM=xterm-256color " + std::string("sh -c ") + shellQuote(inner)));
}

// Killing the private server also ends the sleeping shell.
TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& args) const {
  // -f /dev/null skips any user config, and the discarded stderr makes a failed tmux call show up
  // as empty output.
  return capture("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
}

void TmuxSession::send(std::string_view keys, bool literal) {
  // -l sends the text as typed characters instead of looking it up as key names.
  tmux(std::string("send-keys -t 0 ") + (literal ? "-l " : "") + shellQuote(keys));
}

std::string TmuxSession::screen() const { return tmux("capture-pane -p -t 0"); }

std::string TmuxSession::screenWithColors() const { return tmux("capture-pane -p -e -t 0"); }

std::string TmuxSession::query(std::string_view format) const {
  std::string out = tmux("display-message -p -t 0 " + shellQuote(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string TmuxSession::cursor() const {
  // Unlike query, this keeps tmux's trailing newline.
  return tmux("display-message -p -t 0 '#{cursor_x},#{cursor_y},#{cursor_flag}'");
}

void TmuxSession::resize(int columns, int rows) {
  tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxSession::row(int r) const {
  const std::string s = screen();
  std::size_t start = 0;
  // Skips r-1 newlines: for r = 3, start lands just after the second one.
  for (int i = 1; i < r && start != std::string::npos; ++i) {
    start = s.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  // A row past the end of the capture gives "".
  if (start == std::string::npos || start >= s.size()) return "";
  return s.substr(start, s.find('\n', start) - start);
}

bool TmuxSession::waitFor(std::string_view text, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The do-while checks the screen at least once, even with a zero timeout.
  do {
    if (screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool TmuxSession::waitForGone(std::string_view text, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    if (screen().find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

RunResult RunWithoutTerminal(const fs::path& dir, const std::string& command, const fs::path& scratch) {
  const fs::path out = scratch / "run.out", err = scratch / "run.err";
  const std::string line = "cd " + shellQuote(dir.string()) + " && " + command + " </dev/null >" +
                           shellQuote(out.string()) + " 2>" + shellQuote(err.string());
  // setsid -w starts a new session with no controlling terminal and waits for it. A run killed by
  // a signal is reported as -1.
  const int status = std::system(("setsid -w sh -c " + shellQuote(line)).c_str());
  RunResult r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(out);
  r.err = readFile(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

std::string EnterAndSaveCompany(TmuxSession& t, const std::array<std::string, 4>& lines) {
  // kNext[i] is the text expected after step i. Steps 0 to 3 type a line and press Enter, steps 4
  // and 5 press y, and the last wait is for the program to end with status 0.
  static constexpr std::array<std::string_view, 6> kNext = {
      " Enter new software company street address.",
      " Enter new software company city, state, and zip information.",
      " Enter new software company phone.",
      "Is this correct? 'Y'es or 'N'o",
      "Save this entry? 'Y'es or 'N'o",
      "[exit 0]"};
  for (std::size_t i = 0; i < kNext.size(); ++i) {
    if (i < lines.size()) {
      t.send(lines[i], true);
      t.send("Enter");
    } else {
      t.send("y", true);
    }
    // Stops at the first prompt that never appears and returns it together with the screen at that
    // moment.
    if (!t.waitFor(kNext[i])) return "no \"" + std::string(kNext[i]) + "\":\n" + t.screen();
  }
  return {};
}

}  // namespace travlex::e2e
