/*
 * Starts a private Xvfb display, then kitty on it with a remote control socket, and runs every
 * helper program as a ChildProcess in its own process group that is signalled and reaped on
 * destruction. Keys reach kitty by running xte once per call on that display, and the screen comes
 * back through get-text requests on the socket, whose JSON reply JsonString decodes. The X server
 * must be up before kitty starts and must outlive it, which the construction and destruction order
 * in KittySession keeps. Each program's output goes to a log under the work directory, and the
 * last part of that log ends up in failure messages.
 */
#include "e2e/kitty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

extern char** environ;

namespace travlex::e2e {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Closes on every path out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // A negative value means nothing is held, so resetting an empty Fd or one set to -1 closes
  // nothing.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Tries each PATH directory in order and returns the first executable match; an empty path, which
// callers read as "not installed", when none matches.
fs::path FindProgram(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const fs::path candidate = fs::path(std::string(dirs.substr(0, colon))) / std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    // The last directory has no colon after it, so the search ends once it has been tried.
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return {};
}

// Without an '=' the whole entry counts as the name.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment without `unset` and the names `extra` sets,
// then `extra`.
std::vector<std::string> Environment(const std::vector<std::string>& extra, const std::vector<std::string>& unset) {
  // The names `extra` sets are taken out of the inherited entries, so each appears once with its
  // new value: passing "SHELL=/bin/sh" drops the inherited SHELL.
  std::vector<std::string> names = unset;
  for (const std::string& e : extra) names.push_back(NameOf(e));
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (std::find(names.begin(), names.end(), NameOf(entry)) == names.end()) out.push_back(entry);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// The pointers point into the buffers of `strings`, so `strings` must stay alive and unchanged
// while they are used; the trailing nullptr ends the list as execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// A missing or unreadable file gives an empty string.
std::string Tail(const fs::path& file, std::size_t bytes = 1500) {
  std::ifstream in(file, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), {});
  return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

// Example U+2554: more is 2, the lead byte is 0xE0 | 0x2 = 0xE2, then 0x80 | 0x15 and 0x80 | 0x14
// give E2 95 94.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  const int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;  // continuation bytes
  out += static_cast<char>(((0xFF00 >> (more + 1)) & 0xFF) | (c >> (6 * more)));
  for (int i = more - 1; i >= 0; --i) out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
}

// Reads exactly the first four characters, digits of either case: "00e9" gives 0xE9, while three
// characters or one non-hex digit give nullopt.
std::optional<uint32_t> Hex4(std::string_view s) {
  if (s.size() < 4) return std::nullopt;
  uint32_t v = 0;
  for (char c : s.substr(0, 4)) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
    else return std::nullopt;
  }
  return v;
}

// The value after `"key":`, blanks skipped; npos when the key is absent.
std::size_t ValueAt(std::string_view json, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  // The first occurrence of the quoted key is taken, wherever it stands in the text.
  std::size_t at = json.find(quoted);
  if (at == std::string_view::npos) return at;
  at = json.find_first_not_of(" \t\r\n", at + quoted.size());
  if (at == std::string_view::npos || json[at] != ':') return std::string_view::npos;
  return json.find_first_not_of(" \t\r\n", at + 1);
}

// One request on kitty's remote control socket, the reply's JSON.
std::optional<std::string> RemoteControl(const fs::path& socketPath, std::string_view json) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return std::nullopt;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = socketPath.string();
  // sun_path must also hold the terminating NUL, so a path that long is refused rather than cut
  // short.
  if (path.size() >= sizeof addr.sun_path) return std::nullopt;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return std::nullopt;
  // kitty frames each command as ESC P @kitty-cmd, the JSON, then ESC backslash, and frames its
  // reply the same way.
  const std::string request = "\x1bP@kitty-cmd" + std::string(json) + "\x1b\\";
  // MSG_NOSIGNAL makes a closed socket return an error instead of raising SIGPIPE in the test
  // process.
  if (::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    return std::nullopt;
  }
  std::string reply;
  // One five-second budget covers the whole reply; each poll waits only for the time still left.
  const auto deadline = Clock::now() + 5s;
  while (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\x1b\\") != 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd.get(), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buf[65536];
    const ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
    // A peer that closes before the terminator has arrived gives no reply.
    if (n <= 0) return std::nullopt;
    reply.append(buf, static_cast<std::size_t>(n));
  }
  constexpr std::string_view kIntro = "\x1bP@kitty-cmd";
  if (reply.rfind(kIntro, 0) != 0) return std::nullopt;
  // Drops the intro and the two-byte terminator, leaving only the JSON.
  return reply.substr(kIntro.size(), reply.size() - kIntro.size() - 2);
}

}  // namespace

bool JsonString(std::string_view json, std::string_view key, std::string& value) {
  std::size_t i = ValueAt(json, key);
  // The value must be a string: {"data": 5} gives false, and in that case `value` is left as it
  // was.
  if (i == std::string_view::npos || json[i] != '"') return false;
  value.clear();
  for (++i; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') return true;
    if (c != '\\') {
      value += c;
      continue;
    }
    // A backslash as the last character means the text was cut short.
    if (++i >= json.size()) return false;
    switch (json[i]) {
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      case 'r': value += '\r'; break;
      case 'b': value += '\b'; break;
      case 'f': value += '\f'; break;
      case 'u': {
        std::optional<uint32_t> c1 = Hex4(json.substr(i + 1));
        if (!c1) return false;
        // i now rests on the last hex digit, and the loop's ++i steps past it.
        i += 4;
        uint32_t code = *c1;
        if (code >= 0xD800 && code < 0xDC00 && json.substr(i + 1, 2) == "\\u") {
          const std::optional<uint32_t> c2 = Hex4(json.substr(i + 3));
          if (c2 && *c2 >= 0xDC00 && *c2 < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (*c2 - 0xDC00);
            i += 6;
          }
        }
        AppendUtf8(value, code);
        break;
      }
      default: value += json[i]; break;  // " \ /
    }
  }
  // Running off the end without a closing quote gives false, even if part of `value` was already
  // filled in.
  return false;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                           const std::vector<std::string>& unsetEnv, const fs::path& log, int keepFd) {
  const fs::path program = FindProgram(argv.at(0));
  if (program.empty()) return;
  // Everything the child needs is built before fork, because after fork the child makes only
  // async-signal-safe calls.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = Environment(extraEnv, unsetEnv);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  Fd out(::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  Fd in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  // When the log or /dev/null cannot be opened, no fork happens and started() stays false.
  if (out.get() < 0 || in.get() < 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    ::setpgid(0, 0);
    ::dup2(in.get(), 0);
    ::dup2(out.get(), 1);
    ::dup2(out.get(), 2);
    // dup2 gives the copy no close-on-exec flag, so keepFd survives execve as descriptor 3, where
    // Xvfb's -displayfd 3 writes.
    if (keepFd >= 0) {
      ::dup2(keepFd, 3);
      ::closefrom(4);
    } else {
      ::closefrom(3);
    }
    ::execve(program.c_str(), argp.data(), envp.data());
    ::_exit(127);
  }
  // Setting the group in the parent too means kill(-pid_) from the destructor cannot run before
  // the group exists.
  if (pid_ > 0) ::setpgid(pid_, pid_);  // from both sides: the group exists once fork returns
}

// Reaps without blocking and remembers it, because a pid can be waited for only once.
bool ChildProcess::running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

// Polls every 5 ms; a death by SIGTERM reads as 143. It gives nullopt on a timeout, when the
// process never started, and when running() has already reaped it.
std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (pid_ > 0 && !reaped_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

// SIGTERM to the whole group, up to three seconds for the leader, then SIGKILL and a blocking wait
// if the leader is still unreaped.
ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || reaped_) return;  // it ended and was reaped already
  ::kill(-pid_, SIGTERM);
  waitExit(3s);
  ::kill(-pid_, SIGKILL);  // whatever of its group is left
  if (!reaped_) ::waitpid(pid_, nullptr, 0);
}

XServer::XServer(const fs::path& workDir) {
  if (FindProgram("Xvfb").empty()) {
    failure_ = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    failure_ = "no pipe for Xvfb";
    return;
  }
  Fd readEnd(fds[0]);
  Fd writeEnd(fds[1]);
  // -displayfd: the server picks a free display and names it when it is
  // ready to take clients.
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
      std::vector<std::string>{}, std::vector<std::string>{}, workDir / "xvfb.log", writeEnd.get());
  // With the parent's write end closed, an Xvfb that dies without writing makes read return 0
  // instead of waiting out the deadline.
  writeEnd.reset();
  if (!process_->started()) {
    failure_ = "Xvfb could not be started";
    return;
  }
  std::string number;
  const auto deadline = Clock::now() + 10s;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{readEnd.get(), POLLIN, 0};
    char buf[32];
    ssize_t n = 0;
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0 ||
        (n = ::read(readEnd.get(), buf, sizeof buf)) <= 0) {
      failure_ = "Xvfb named no display: " + Tail(workDir / "xvfb.log");
      return;
    }
    number.append(buf, static_cast<std::size_t>(n));
  }
  // Everything up to the newline is the display number: "5\n" becomes ":5".
  display_ = ":" + number.substr(0, number.find('\n'));
}

KittySession::KittySession(const fs::path& workDir, const fs::path& dir, const std::vector<std::string>& argv,
                           const std::vector<std::string>& env)
    : workDir_(workDir), socket_(workDir / "kitty.sock") {
  if (FindProgram("kitty").empty()) {
    failure_ = "kitty is not installed (Debian package kitty)";
    return;
  }
  if (FindProgram("xte").empty()) {
    failure_ = "xte is not installed (Debian package xautomation)";
    return;
  }
  x_ = std::make_unique<XServer>(workDir);
  if (!x_->failure().empty()) {
    failure_ = x_->failure();
    return;
  }
  // --config NONE keeps any user configuration out; the listen socket is the one that getText
  // uses.
  std::vector<std::string> args = {
      "kitty", "--config", "NONE", "--listen-on", "unix:" + socket_.string(), "--directory", dir.string(),
      // The socket alone may control it, not the programs inside.
      "-o", "allow_remote_control=socket-only",
      "-o", "initial_window_width=80c", "-o", "initial_window_height=25c", "-o", "remember_window_size=no",
      "-o", "shell_integration=disabled", "-o", "update_check_interval=0", "-o", "enable_audio_bell=no",
      "-o", "cursor_blink_interval=0", "-o", "linux_display_server=x11"};
  args.insert(args.end(), argv.begin(), argv.end());
  // The caller's `env` comes after these entries in `extra`.
  std::vector<std::string> extra = {"DISPLAY=" + x_->display(), "XDG_CONFIG_HOME=" + (workDir / "config").string(),
                                    "XDG_CACHE_HOME=" + (workDir / "cache").string()};
  extra.insert(extra.end(), env.begin(), env.end());
  // Variables that an enclosing kitty, tmux or Wayland session sets are not passed on to this
  // kitty.
  kitty_ = std::make_unique<ChildProcess>(
      args, extra,
      std::vector<std::string>{"WAYLAND_DISPLAY", "KITTY_LISTEN_ON", "KITTY_WINDOW_ID", "KITTY_PID",
                               "KITTY_PUBLIC_KEY", "TMUX", "COMSPEC"},
      workDir / "kitty.log");
  // Software OpenGL makes the first start slow on a busy machine.
  bool answered = false;
  if (kitty_->started()) {
    // Polls until kitty answers on its socket or its process ends, allowing up to 20 seconds.
    waitUntil([this, &answered] {
      answered = getText(false) != "\x01";
      return answered || !kitty_->running();
    }, 20s);
  }
  if (!answered) failure_ = "kitty did not start on the X display " + x_->display() + ": " + Tail(workDir / "kitty.log");
}

// No window manager: the keyboard goes to the window under the pointer, and
// kitty's window is at the top left corner.
std::string KittySession::focus() const { return xte({"mousemove 40 40"}); }

KittySession::~KittySession() {
  kitty_.reset();  // before its display goes
  x_.reset();
}

// "\x01" when kitty did not answer, which no screen text contains.
std::string KittySession::getText(bool withAttributes) const {
  const std::string flag = withAttributes ? "true" : "false";
  const std::string request =
      R"({"cmd":"get-text","version":[0,20,0],"no_response":false,"payload":{"match":null,"extent":"screen",)"
      R"("ansi":)" + flag + R"(,"cursor":)" + flag + R"(,"wrap_markers":false,"clear_selection":false,"self":false}})";
  const std::optional<std::string> reply = RemoteControl(socket_, request);
  std::string text;
  // The reply counts only when "ok" is the literal true and "data" decodes as a string.
  const std::size_t ok = reply ? ValueAt(*reply, "ok") : std::string::npos;
  if (ok == std::string::npos || reply->compare(ok, 4, "true") != 0 || !JsonString(*reply, "data", text)) {
    return "\x01";
  }
  return text;
}

std::string KittySession::screen() const { return getText(false); }

std::string KittySession::snapshot() const { return getText(true); }

// Runs one xte process per call, with each command as its own argument, and waits up to 10 s for
// it.
std::string KittySession::xte(const std::vector<std::string_view>& commands) const {
  std::vector<std::string> argv = {"xte"};
  for (std::string_view c : commands) argv.emplace_back(c);
  ChildProcess run(argv, {"DISPLAY=" + x_->display()}, {}, workDir_ / "xte.log");
  if (!run.started()) return "xte could not be started";
  const std::optional<int> status = run.waitExit(10s);
  // A non-zero exit, a death by signal and a timeout all differ from 0; on a timeout the
  // destructor of `run` ends xte.
  if (status != 0) return "xte failed: " + Tail(workDir_ / "xte.log");
  return {};
}

// `done` is checked before the deadline is, so a condition that already holds returns true even
// with a zero timeout.
bool KittySession::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(30ms);
  }
}

bool KittySession::waitFor(std::string_view text, std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return screen().find(text) != std::string::npos; }, timeout);
}

bool KittySession::waitForGone(std::string_view text, std::chrono::milliseconds timeout) const {
  return waitUntil(
      [&] {
        const std::string s = screen();
        // "\x01" is a failed read, not a screen, so it never counts as the text being gone.
        return s != "\x01" && s.find(text) == std::string::npos;
      },
      timeout);
}

}  // namespace travlex::e2e
