// Drives the real TRAVLEX.EXE in a real kitty terminal on a private X
// display (Xvfb), so that the keyboard is a real one: xte presses and lets
// go of single keys, Shift keys included, and kitty reports each of them
// the way it does on a desktop. The screen is read through kitty's remote
// control socket.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travlex::e2e {

// A child process that is ended (its whole process group) and reaped
// whatever happens to the test.
class ChildProcess {
 public:
  // argv[0] is looked up in PATH; `extraEnv` entries ("NAME=value") are
  // added to this process's environment, `unsetEnv` names taken out of it;
  // stdout and stderr go to `log`.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               const std::vector<std::string>& unsetEnv, const std::filesystem::path& log,
               int keepFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  bool running();
  // Its exit status once it has ended within `timeout`.
  std::optional<int> waitExit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Xvfb on a display number it picks itself.
class XServer {
 public:
  explicit XServer(const std::filesystem::path& workDir);
  // Empty when the server is up; otherwise why not.
  const std::string& failure() const { return failure_; }
  const std::string& display() const { return display_; }

 private:
  std::string display_;
  std::string failure_;
  std::unique_ptr<ChildProcess> process_;
};

class KittySession {
 public:
  // Starts kitty on a private display running `argv` in `dir` with `env`
  // added. Check failure() before anything else.
  KittySession(const std::filesystem::path& workDir, const std::filesystem::path& dir,
               const std::vector<std::string>& argv, const std::vector<std::string>& env);
  ~KittySession();
  KittySession(const KittySession&) = delete;
  KittySession& operator=(const KittySession&) = delete;

  // Empty when kitty answers on its socket; otherwise why it cannot run here.
  const std::string& failure() const { return failure_; }

  std::string screen() const;  // the visible rows as text
  // With colours and the cursor, for comparing a screen before and after.
  std::string snapshot() const;

  // Gives the kitty window the keyboard. Empty when done; otherwise why not.
  std::string focus() const;

  // xte commands, one argument each: "keydown Shift_L", "key space",
  // "str text". Empty when xte ran them; otherwise what went wrong.
  std::string xte(const std::vector<std::string_view>& commands) const;
  std::string type(std::string_view text) const { return xte({"str " + std::string(text)}); }

  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool waitForGone(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::string getText(bool withAttributes) const;

  std::filesystem::path workDir_;
  std::filesystem::path socket_;
  std::string failure_;
  std::unique_ptr<XServer> x_;
  std::unique_ptr<ChildProcess> kitty_;
};

// The string value of `key` in a JSON object (false when there is none),
// its escapes undone, \u ones (surrogate pairs too) as UTF-8.
bool JsonString(std::string_view json, std::string_view key, std::string& value);

}  // namespace travlex::e2e
