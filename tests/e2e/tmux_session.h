// Drives the real TRAVLEX.EXE in a tmux terminal of its own (a private tmux
// server per session, so tests can run side by side).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace travlex::e2e
