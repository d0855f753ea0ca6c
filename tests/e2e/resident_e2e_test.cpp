// The resident mode in a real terminal: TRAVLEX stays around a shell in a
// pseudo-terminal and pops up over it with the fallback key (Ctrl+]).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kMenuTitle = "[ Zept Report Main Menu ]";
constexpr std::string_view kPrompt = "res>";  // the pane drops the trailing blank

void writeFile(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

std::vector<int> childrenOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<int> out;
  int child;
  while (in >> child) out.push_back(child);
  return out;
}

std::string exeOf(int pid) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename().string();
}

class Resident : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(inst.zept() / "TESTER.DAT", "Pat Tester\r\n0\r\n");
    writeFile(inst.zept() / "PROGRAM.DAT", "Widget\r\n");
    writeFile(inst.zept() / "notes.txt", [] {
      std::string s;
      for (int i = 1; i <= 60; ++i) s += "line " + std::to_string(i) + " of the notes\n";
      return s;
    }());
  }

  // TRAVLEX /R in its installation, the shell with a prompt of its own.
  std::unique_ptr<TmuxSession> start() {
    const std::string env = "env SHELL=/bin/sh PS1='" + std::string(kPrompt) + " " +
                            "' XDG_RUNTIME_DIR=" + inst.root().parent_path().string() + " ";
    auto t = std::make_unique<TmuxSession>(inst.zept(), env + "./TRAVLEX.EXE /R");
    return t;
  }

  void atPrompt(TmuxSession& t) { ASSERT_TRUE(t.waitFor(kPrompt)) << t.screen(); }

  fs::path socketFolder() const {
    return inst.root().parent_path() / ("travlex-" + std::to_string(::getuid()));
  }
  fs::path socketPath() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(socketFolder(), ec)) {
      if (e.path().extension() == ".sock") return e.path();
    }
    return {};
  }
  // A connection to the relay's control socket; invalid when none answers.
  int connectRelay() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath().c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  // The relay's answer to the state query: "waiting", "popped up", "frozen".
  std::string relayState() const {
    const int fd = connectRelay();
    if (fd < 0) return "";
    std::string answer;
    if (::send(fd, "STATE\n", 6, MSG_NOSIGNAL) == 6) {
      for (;;) {
        pollfd p{fd, POLLIN, 0};
        char c;
        if (::poll(&p, 1, 2000) <= 0 || ::recv(fd, &c, 1, 0) != 1 || c == '\n') break;
        answer += c;
      }
    }
    ::close(fd);
    return answer;
  }
  bool waitForState(std::string_view state) {
    return WaitUntil([&] { return relayState() == state; });
  }
  // The pane as `before` again, once the relay's restore has landed.
  bool waitForSnapshot(TmuxSession& t, const std::string& before) {
    return waitForState("waiting") && WaitUntil([&] { return snapshot(t) == before; }, 2s);
  }
  // The prompt has come back after `line`.
  void promptAfter(TmuxSession& t, std::string_view line) {
    ASSERT_TRUE(WaitUntil([&] {
      const std::string s = t.screen();
      const std::size_t at = s.rfind(std::string(line) + "\n");
      return at != std::string::npos && s.compare(at + line.size() + 1, kPrompt.size(), kPrompt) == 0;
    })) << t.screen();
  }
  bool sizeIs(TmuxSession& t, int columns, int rows) {
    return WaitUntil([&] { return t.query("#{pane_width}x#{pane_height}") ==
                                  std::to_string(columns) + "x" + std::to_string(rows); });
  }
  // The terminal has the size, and the shell sees it through the relay.
  bool shellSeesSize(TmuxSession& t, int columns, int rows) {
    return sizeIs(t, columns, rows) && WaitUntil([&] {
             run(t, "clear; stty size");
             return t.waitFor(std::to_string(rows) + " " + std::to_string(columns), 500ms);
           });
  }

  void run(TmuxSession& t, std::string_view line) {
    t.send(line, true);
    t.send("Enter");
  }

  // The pane's text with colours and the cursor, as compared around a pop-up.
  std::string snapshot(TmuxSession& t) { return t.screenWithColors() + "\ncursor " + t.cursor(); }

  // Pops up, checks the menu, leaves by `key`, waits for the menu to go.
  void popUpAndDown(TmuxSession& t, std::string_view key) {
    t.send("C-]");
    ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
    EXPECT_NE(t.screen().find("F9  - Save Files and Pop Down"), std::string::npos) << t.screen();
    t.send(key);
    ASSERT_TRUE(t.waitForGone(kMenuTitle)) << t.screen();
    ASSERT_TRUE(waitForState("waiting")) << relayState();
  }

  bool noResidentFiles() const {
    for (const char* f : {"ZEPT.000", "ZEPT.001", "ZEPT.SCN"}) {
      if (fs::exists(inst.zept() / f)) return false;
    }
    return true;
  }

  // The relay: TRAVLEX.EXE below the pane's own shell; the pop-up: its
  // TRAVLEX.EXE child.
  int relayPid(TmuxSession& t) {
    const int pane = std::stoi(t.command("display-message -p -t 0 '#{pane_pid}'"));
    for (int child : childrenOf(pane)) {
      if (exeOf(child) == "TRAVLEX.EXE") return child;
    }
    return -1;
  }
  int popUpPid(TmuxSession& t) {
    const int relay = relayPid(t);
    for (int child : relay > 0 ? childrenOf(relay) : std::vector<int>{}) {
      if (exeOf(child) == "TRAVLEX.EXE") return child;
    }
    return -1;
  }

  Installation inst;
};

TEST_F(Resident, InstallsShowsTheKeysAndGivesThePromptInTheStartDirectory) {
  auto t = start();
  ASSERT_TRUE(t->waitFor("FERROLAN is currently loaded in memory. The hotkey is:")) << t->screen();
  EXPECT_EQ(t->row(4).rfind("FERROLAN is currently loaded in memory. The hotkey is:", 0), 0u);
  EXPECT_EQ(t->row(5).rfind("Both SHIFT keys and SPACE BAR", 0), 0u) << t->screen();
  EXPECT_NE(t->row(6).find("Ctrl+]"), std::string::npos) << t->screen();
  atPrompt(*t);
  run(*t, "pwd");
  ASSERT_TRUE(t->waitFor(fs::canonical(inst.zept()).string())) << t->screen();
  EXPECT_TRUE(fs::exists(inst.zept() / "ZEPT.000"));
}

TEST_F(Resident, TheShellFollowsTheTerminalSize) {
  auto t = start();
  atPrompt(*t);
  t->resize(100, 30);
  EXPECT_TRUE(shellSeesSize(*t, 100, 30)) << t->screen();
}

// A terminal smaller than 80x25 cannot show TRAVLEX: the hotkey is refused,
// nothing is drawn or written, and the shell goes on at once.
TEST_F(Resident, ASmallTerminalRefusesThePopUp) {
  auto t = start();
  atPrompt(*t);
  t->resize(70, 20);
  ASSERT_TRUE(shellSeesSize(*t, 70, 20)) << t->screen();
  const std::string swap = readFile(inst.zept() / "ZEPT.001");
  t->send("C-]");
  run(*t, "echo after-$((6*7))");
  ASSERT_TRUE(t->waitFor("after-42")) << t->screen();
  EXPECT_EQ(t->screen().find(kMenuTitle), std::string::npos) << t->screen();
  EXPECT_EQ(t->query("#{alternate_on}"), "0");
  EXPECT_EQ(readFile(inst.zept() / "ZEPT.001"), swap) << "the swap file is left as it was";
  t->resize(80, 25);
  ASSERT_TRUE(shellSeesSize(*t, 80, 25)) << t->screen();
  popUpAndDown(*t, "F9");
}

TEST_F(Resident, PopUpOverThePromptAndBackByF9AndByEscLeavesThePaneAsItWas) {
  auto t = start();
  atPrompt(*t);
  run(*t, "printf '\\033[1;31mred\\033[0m plain\\n'");
  promptAfter(*t, "red plain");
  const std::string before = snapshot(*t);
  for (std::string_view key : {"F9", "Escape"}) {
    popUpAndDown(*t, key);
    EXPECT_TRUE(waitForSnapshot(*t, before)) << key;
    EXPECT_EQ(snapshot(*t), before) << key;
  }
  // The keyboard is the shell's again.
  run(*t, "echo back-$((6*7))");
  EXPECT_TRUE(t->waitFor("back-42")) << t->screen();
}

TEST_F(Resident, FullScreenProgramsGetTheirScreenBack) {
  const struct {
    const char* command;
    const char* shown;  // text that says the program is up
    const char* quit;
    const char* settled;  // the last thing the program writes at its start
  } programs[] = {
      {"less notes.txt", "line 1 of the notes", "q", "notes.txt"},
      {"vim -u NONE -N notes.txt", "line 1 of the notes", ":q!\r", "\"notes.txt\" 60L"},
  };
  for (const auto& p : programs) {
    auto t = start();
    atPrompt(*t);
    run(*t, p.command);
    ASSERT_TRUE(t->waitFor(p.shown)) << t->screen();
    ASSERT_TRUE(t->waitFor(p.settled)) << t->screen();
    const std::string before = snapshot(*t);
    t->send("C-]");
    ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
    EXPECT_TRUE(waitForState("frozen")) << p.command << ": " << relayState();
    EXPECT_TRUE(fs::exists(inst.zept() / "ZEPT.SCN")) << "the alternate screen is kept while TRAVLEX is up";
    t->send("Escape");
    ASSERT_TRUE(t->waitForGone(kMenuTitle)) << t->screen();
    EXPECT_TRUE(waitForSnapshot(*t, before)) << p.command;
    EXPECT_EQ(snapshot(*t), before) << p.command;
    EXPECT_FALSE(fs::exists(inst.zept() / "ZEPT.SCN"));
    // The program still has the keyboard, in its own modes.
    t->send("G");
    EXPECT_TRUE(t->waitFor("line 60 of the notes")) << p.command << "\n" << t->screen();
  }
}

TEST_F(Resident, OutputWrittenWhilePoppedUpArrivesAfter) {
  auto t = start();
  atPrompt(*t);
  // The flag file says the line is written, into the frozen pseudo-terminal.
  run(*t, "sleep 1; echo written-$((6*7)); touch written.flag");
  t->send("C-]");
  ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(inst.zept() / "written.flag"); }));
  EXPECT_EQ(t->screen().find("written-42"), std::string::npos) << "nothing drawn over the menu: frozen";
  t->send("F9");
  ASSERT_TRUE(t->waitFor("written-42")) << t->screen();
  const std::string s = t->screen();
  EXPECT_LT(s.find("sleep 1; echo"), s.find("written-42"));
}

TEST_F(Resident, ASecondCopyIsRefusedAndTheFirstStaysAtWork) {
  auto t = start();
  atPrompt(*t);
  run(*t, "./TRAVLEX.EXE /R; echo second-ended-$?");
  ASSERT_TRUE(t->waitFor("second-ended-1")) << t->screen();
  EXPECT_NE(t->screen().find("ERROR: FERROLAN already in memory."), std::string::npos) << t->screen();
  popUpAndDown(*t, "F9");
  run(*t, "echo still-$((6*7))");
  EXPECT_TRUE(t->waitFor("still-42")) << t->screen();
}

TEST_F(Resident, RemovalIsRefusedOverAProgramAndDoneAtThePrompt) {
  auto t = start();
  atPrompt(*t);
  run(*t, "sleep 60");
  auto askRemoval = [&](std::string_view state) {
    t->send("C-]");
    ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
    // Over the running program, or over the prompt once it ended.
    ASSERT_TRUE(waitForState(state)) << relayState();
    t->send("F10");
    ASSERT_TRUE(t->waitFor("Are you sure? 'Y'es or 'N'o")) << t->screen();
    t->send("n", true);
    ASSERT_TRUE(t->waitFor("Should FERROLAN remain in memory? 'Y'es or 'N'o")) << t->screen();
    t->send("n", true);
  };
  askRemoval("frozen");
  ASSERT_TRUE(t->waitFor("Unable to terminate at this time. Try later.")) << t->screen();
  EXPECT_NE(t->screen().find("Press any key to continue "), std::string::npos);
  t->send("x", true);
  ASSERT_TRUE(t->waitForGone(kMenuTitle)) << t->screen();
  ASSERT_TRUE(waitForState("waiting"));
  t->send("C-c");
  atPrompt(*t);
  askRemoval("popped up");
  ASSERT_TRUE(t->waitFor("[exit 0]")) << t->screen();
  EXPECT_TRUE(noResidentFiles());
}

TEST_F(Resident, ExitInTheShellEndsTravlexAndLeavesNoFiles) {
  auto t = start();
  atPrompt(*t);
  EXPECT_TRUE(fs::exists(inst.zept() / "ZEPT.000"));
  run(*t, "exit");
  ASSERT_TRUE(t->waitFor("[exit 0]")) << t->screen();
  EXPECT_TRUE(noResidentFiles());
}

TEST_F(Resident, EndedBySignalTheRelayCleansUpAndGivesTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP}) {
    auto t = start();
    atPrompt(*t);
    const int relay = relayPid(*t);
    ASSERT_GT(relay, 0);
    ::kill(relay, sig);
    ASSERT_TRUE(t->waitFor("[exit ")) << sig << "\n" << t->screen();
    EXPECT_TRUE(noResidentFiles()) << sig;
    EXPECT_TRUE(fs::is_empty(inst.root().parent_path() / ("travlex-" + std::to_string(::getuid()))))
        << "the control socket is gone";
  }
}

// Whatever screen was up when the relay crashed (TRAVLEX's own, or a
// full-screen program's), the terminal is left on its main screen.
TEST_F(Resident, ACrashOfTheRelayLeavesTheMainScreenAndTheCursor) {
  const struct {
    const char* name;
    const char* command;  // run before the crash; empty: pop up instead
    std::string_view shown;
  } cases[] = {
      {"TRAVLEX popped up", "", kMenuTitle},
      {"a program on the alternate screen", "less notes.txt", "line 1 of the notes"},
  };
  for (const auto& c : cases) {
    auto t = start();
    atPrompt(*t);
    if (*c.command) {
      run(*t, c.command);
    } else {
      t->send("C-]");
    }
    ASSERT_TRUE(t->waitFor(c.shown)) << c.name << "\n" << t->screen();
    ASSERT_EQ(t->query("#{alternate_on}"), "1") << c.name;
    const int relay = relayPid(*t);
    ASSERT_GT(relay, 0);
    ::kill(relay, SIGABRT);
    ASSERT_TRUE(t->waitFor("[exit ")) << c.name << "\n" << t->screen();
    EXPECT_EQ(t->query("#{alternate_on}"), "0") << c.name;
    EXPECT_EQ(t->query("#{cursor_flag}"), "1") << c.name;
  }
}

TEST_F(Resident, TheApplicationKilledWhilePoppedUpLeavesTheShellRunning) {
  auto t = start();
  atPrompt(*t);
  run(*t, "echo before-$((6*7))");
  promptAfter(*t, "before-42");
  const std::string before = snapshot(*t);
  t->send("C-]");
  ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
  const int pid = popUpPid(*t);
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(t->waitForGone(kMenuTitle)) << t->screen();
  EXPECT_TRUE(waitForSnapshot(*t, before));
  EXPECT_EQ(snapshot(*t), before);
  run(*t, "echo after-$((6*7))");
  EXPECT_TRUE(t->waitFor("after-42")) << t->screen();
  popUpAndDown(*t, "F9");  // still resident, from the last saved state
}

TEST_F(Resident, ADamagedStateIsRefusedWithANotice) {
  auto t = start();
  atPrompt(*t);
  writeFile(inst.zept() / "ZEPT.000", "not a state record at all");
  t->send("C-]");
  ASSERT_TRUE(t->waitFor("ZEPT.000 was refused")) << t->screen();
  t->send("Enter");
  ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
  t->send("F9");
  ASSERT_TRUE(t->waitForGone(kMenuTitle)) << t->screen();
  run(*t, "echo fine-$((6*7))");
  EXPECT_TRUE(t->waitFor("fine-42")) << t->screen();
}

// Over a program whose cursor is on the last row, the refusal scrolls the
// screen up as DOS would: both lines whole, the cursor after the second.
TEST_F(Resident, TheRefusalOfRemovalAtTheBottomRowScrolls) {
  auto t = start();
  atPrompt(*t);
  run(*t, "less notes.txt");
  ASSERT_TRUE(t->waitFor("notes.txt")) << t->screen();
  t->send("C-]");
  ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
  ASSERT_TRUE(waitForState("frozen")) << relayState();
  t->send("F10");
  ASSERT_TRUE(t->waitFor("Are you sure? 'Y'es or 'N'o")) << t->screen();
  t->send("n", true);
  ASSERT_TRUE(t->waitFor("Should FERROLAN remain in memory? 'Y'es or 'N'o")) << t->screen();
  t->send("n", true);
  ASSERT_TRUE(t->waitFor("Press any key to continue")) << t->screen();
  // Written over the status line at less's cursor, then scrolled up a row.
  EXPECT_EQ(t->row(24).substr(9, 44), "Unable to terminate at this time. Try later.") << t->screen();
  EXPECT_EQ(t->row(25), "Press any key to continue") << t->screen();  // the pane drops the trailing blank
  EXPECT_EQ(t->cursor(), "26,24,1\n");
  t->send("x", true);
  ASSERT_TRUE(t->waitForGone(kMenuTitle)) << t->screen();
  t->send("q", true);
  atPrompt(*t);
}

// ZEPT.001 and ZEPT.SCN only mirror what the relay keeps: a link planted in
// their place is never followed, and bytes put into them never reach the
// terminal.
TEST_F(Resident, SwapFilesAreNeverFollowedNorReadBack) {
  auto t = start();
  atPrompt(*t);
  const fs::path outside = inst.root().parent_path() / "outside.txt";
  writeFile(outside, "precious");
  const fs::path swap = inst.zept() / "ZEPT.001";
  ASSERT_TRUE(fs::is_regular_file(swap));
  const std::string before = snapshot(*t);
  fs::remove(swap);
  fs::create_symlink(outside, swap);
  t->send("C-]");
  ASSERT_TRUE(t->waitFor("ZEPT.001 is a link")) << t->screen();
  EXPECT_EQ(t->screen().find(kMenuTitle), std::string::npos);
  EXPECT_EQ(readFile(outside), "precious");
  EXPECT_EQ(relayState(), "popped up");
  t->send("x", true);
  EXPECT_TRUE(waitForSnapshot(*t, before));
  EXPECT_EQ(snapshot(*t), before);
  // With the link gone the pop-up works; what is written into the mirror
  // meanwhile is not what the program gets back.
  fs::remove(swap);
  t->send("C-]");
  ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(swap)));
  writeFile(swap, "\x1b]2;planted\x07planted text");
  t->send("F9");
  EXPECT_TRUE(waitForSnapshot(*t, before));
  EXPECT_EQ(snapshot(*t), before);
  EXPECT_EQ(t->screen().find("planted"), std::string::npos) << t->screen();
  EXPECT_NE(t->query("#{pane_title}"), "planted");
  EXPECT_EQ(readFile(outside), "precious");
}

// A client dribbling its request costs the relay nothing: keys and output
// go on, and other clients are answered.
TEST_F(Resident, ASlowControlClientNeverFreezesTheTerminal) {
  auto t = start();
  atPrompt(*t);
  std::atomic<bool> stop = false;
  std::atomic<int> sent = 0;
  std::thread slow([&] {
    while (!stop) {
      const int fd = connectRelay();
      for (int i = 0; fd >= 0 && i < 20 && !stop; ++i) {
        if (::send(fd, "S", 1, MSG_NOSIGNAL) != 1) break;
        ++sent;
        std::this_thread::sleep_for(300ms);
      }
      if (fd >= 0) ::close(fd);
    }
  });
  const bool dribbling = WaitUntil([&] { return sent > 0; });
  run(*t, "echo quick-$((6*7))");
  const bool shown = t->waitFor("quick-42");
  const std::string state = relayState();
  stop = true;
  slow.join();
  EXPECT_TRUE(dribbling);
  EXPECT_TRUE(shown) << t->screen();
  EXPECT_EQ(state, "waiting");
}

// A socket folder that is not private to the user: TRAVLEX says whose it
// is and what to do, and leaves no files behind.
TEST_F(Resident, AForeignSocketFolderIsExplainedAndLeavesNothing) {
  const struct {
    const char* what;
    mode_t mode;
    uid_t owner;  // 0: ours
    const char* says;
  } cases[] = {
      {"open to others", 0755, 0, "is open to others"},
      {"someone else's", 0700, 65534, "not to you"},
  };
  for (const auto& c : cases) {
    if (c.owner != 0 && ::geteuid() != 0) continue;  // only root can give a folder away
    fs::remove_all(socketFolder());
    fs::create_directory(socketFolder());
    ::chmod(socketFolder().c_str(), c.mode);
    if (c.owner != 0) {
      ASSERT_EQ(::chown(socketFolder().c_str(), c.owner, c.owner), 0);
    }
    auto t = start();
    ASSERT_TRUE(t->waitFor("[exit 1]")) << c.what << "\n" << t->screen();
    const std::string s = t->command("capture-pane -p -J -t 0");  // wrapped lines joined
    EXPECT_NE(s.find(socketFolder().string()), std::string::npos) << c.what << "\n" << s;
    EXPECT_NE(s.find(c.says), std::string::npos) << c.what << "\n" << s;
    EXPECT_TRUE(noResidentFiles()) << c.what;
    fs::remove_all(socketFolder());
  }
}

// TRAVLEX.EXE moved away while resident: the hotkey says so instead of
// doing nothing, and any key gives the program its screen back.
TEST_F(Resident, AMissingProgramIsToldAtTheHotkey) {
  auto t = start();
  atPrompt(*t);
  const std::string before = snapshot(*t);
  fs::rename(inst.zept() / "TRAVLEX.EXE", inst.zept() / "TRAVLEX.OLD");
  t->send("C-]");
  ASSERT_TRUE(t->waitFor("TRAVLEX cannot pop up")) << t->screen();
  const std::string joined = t->command("capture-pane -p -J -t 0");  // wrapped lines joined
  EXPECT_NE(joined.find("TRAVLEX.EXE: No such file or directory"), std::string::npos) << joined;
  EXPECT_EQ(relayState(), "popped up");
  t->send("x", true);
  EXPECT_TRUE(waitForSnapshot(*t, before));
  EXPECT_EQ(snapshot(*t), before);
  fs::rename(inst.zept() / "TRAVLEX.OLD", inst.zept() / "TRAVLEX.EXE");
  popUpAndDown(*t, "F9");
  EXPECT_TRUE(waitForSnapshot(*t, before));
}

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build a fault in the relay is reported on the terminal
// as given back, not hidden on a screen the relay leaves.
TEST_F(Resident, ASanitizersReportOnTheRelayStaysVisible) {
  auto t = start();
  atPrompt(*t);
  run(*t, "less notes.txt");
  ASSERT_TRUE(t->waitFor("line 1 of the notes")) << t->screen();
  ASSERT_EQ(t->query("#{alternate_on}"), "1");
  const int relay = relayPid(*t);
  ASSERT_GT(relay, 0);
  ::kill(relay, SIGSEGV);
  ASSERT_TRUE(t->waitFor("[exit ")) << t->screen();
  EXPECT_NE(t->screen().find("AddressSanitizer"), std::string::npos) << t->screen();
  EXPECT_EQ(t->query("#{alternate_on}"), "0");
}
#endif

}  // namespace
}  // namespace travlex::e2e
