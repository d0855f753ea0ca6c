// The relay on a terminal that answers late, as over a slow link: a
// pseudo-terminal of the test's own plays the terminal, answers the relay's
// questions well after its waits ended, and looks at what the program
// underneath was given.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "relay/handoff.h"
#include "relay/relay.h"

namespace travlex {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A terminal whose every byte the test reads and writes.
class SlowTerminal {
 public:
  SlowTerminal() {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) master_ = slave_ = -1;
  }
  ~SlowTerminal() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  SlowTerminal(const SlowTerminal&) = delete;
  SlowTerminal& operator=(const SlowTerminal&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  void closeSlave() {
    ::close(slave_);
    slave_ = -1;
  }
  void type(std::string_view bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Reads until `text` has come (true) or the time is up.
  bool readUntil(std::string_view text, milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (seen_.find(text, from_) == std::string::npos) {
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      if (left <= 0 || !readSome(static_cast<int>(left))) return false;
    }
    from_ = seen_.find(text, from_) + text.size();
    return true;
  }
  // Everything that comes for a while.
  void readFor(milliseconds time) {
    const auto end = Clock::now() + time;
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      if (left <= 0) return;
      readSome(static_cast<int>(left));
    }
  }
  const std::string& seen() const { return seen_; }

 private:
  bool readSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    seen_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
  std::string seen_;
  std::size_t from_ = 0;
};

// The relay as TRAVLEX.EXE /R becomes it, on the slow terminal, running sh.
pid_t StartRelay(SlowTerminal& terminal, const std::filesystem::path& dir) {
  RelaySetup setup;
  setup.listen.reset(::socket(AF_UNIX, SOCK_STREAM, 0));
  setup.socketPath = dir / "zept.sock";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", setup.socketPath.c_str());
  if (::bind(setup.listen.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(setup.listen.get(), 4) != 0) {
    return -1;
  }
  setup.master.reset(::posix_openpt(O_RDWR | O_NOCTTY));
  if (!setup.master.valid() || ::grantpt(setup.master.get()) != 0 || ::unlockpt(setup.master.get()) != 0) return -1;
  setup.swapBase = dir / "ZEPT";
  setup.program = TRAVLEX_EXE_PATH;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(terminal.master());
    ::setsid();
    ::ioctl(terminal.slave(), TIOCSCTTY, 0);
    for (int fd : {0, 1, 2}) ::dup2(terminal.slave(), fd);
    ::setenv("COMSPEC", "/bin/sh", 1);
    ::setenv("PS1", "$ ", 1);
    ::unsetenv("ENV");
    ExportVariables(RelaySetupVariables(setup));
    const char* argv[] = {TRAVLEX_EXE_PATH, nullptr};
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  terminal.closeSlave();
  return pid;
}

TEST(RelaySlowTerminal, LateAnswersNeverReachTheShell) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("travlex-slow-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  SlowTerminal terminal;
  const pid_t relay = StartRelay(terminal, dir);
  ASSERT_GT(relay, 0);

  // The cursor question, answered 0.35 s late, after the relay moved on to
  // the keyboard question; that one is answered 1.5 s late.
  ASSERT_TRUE(terminal.readUntil("\x1b[6n", milliseconds(5000)));
  const auto asked = Clock::now();
  ASSERT_TRUE(terminal.readUntil("\x1b[?u\x1b[c", milliseconds(5000)));
  std::this_thread::sleep_until(asked + milliseconds(350));
  terminal.type("\x1b[5;1R");
  ASSERT_TRUE(terminal.readUntil("$ ", milliseconds(5000))) << terminal.seen();
  terminal.type("cat -v\r");
  std::this_thread::sleep_until(asked + milliseconds(1500));
  terminal.type("\x1b[?62;22c");
  terminal.type("typed\r");
  ASSERT_TRUE(terminal.readUntil("typed\r\n", milliseconds(5000))) << terminal.seen();
  terminal.readFor(milliseconds(200));

  // cat -v shows every escape the program got as ^[.
  const std::string& seen = terminal.seen();
  EXPECT_EQ(seen.find("^["), std::string::npos) << seen;
  EXPECT_EQ(seen.find("not found"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("22c"), std::string::npos) << seen;

  terminal.type("\x04");
  terminal.type("exit\r");
  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(relay, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(milliseconds(10));
    terminal.readFor(milliseconds(0));
  }
  if (::waitpid(relay, &status, WNOHANG) == 0) {
    ::kill(relay, SIGKILL);
    ::waitpid(relay, &status, 0);
    ADD_FAILURE() << "the relay did not end with the shell";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace travlex
