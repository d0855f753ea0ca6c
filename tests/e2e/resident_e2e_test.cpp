// The resident mode in a real terminal: TRAVLEX stays around a shell in a
// pseudo-terminal and pops up over it with the fallback key (Ctrl+]).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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
    std::this_thread::sleep_for(150ms);  // the relay's restore lands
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
  std::this_thread::sleep_for(200ms);
  run(*t, "stty size");
  EXPECT_TRUE(t->waitFor("30 100")) << t->screen();
}

// A terminal smaller than 80x25 cannot show TRAVLEX: the hotkey is refused,
// nothing is drawn or written, and the shell goes on at once.
TEST_F(Resident, ASmallTerminalRefusesThePopUp) {
  auto t = start();
  atPrompt(*t);
  t->resize(70, 20);
  std::this_thread::sleep_for(200ms);
  const std::string swap = readFile(inst.zept() / "ZEPT.001");
  t->send("C-]");
  run(*t, "echo after-$((6*7))");
  ASSERT_TRUE(t->waitFor("after-42")) << t->screen();
  EXPECT_EQ(t->screen().find(kMenuTitle), std::string::npos) << t->screen();
  EXPECT_EQ(t->query("#{alternate_on}"), "0");
  EXPECT_EQ(readFile(inst.zept() / "ZEPT.001"), swap) << "the swap file is left as it was";
  t->resize(80, 25);
  std::this_thread::sleep_for(200ms);
  popUpAndDown(*t, "F9");
}

TEST_F(Resident, PopUpOverThePromptAndBackByF9AndByEscLeavesThePaneAsItWas) {
  auto t = start();
  atPrompt(*t);
  run(*t, "printf '\\033[1;31mred\\033[0m plain\\n'");
  ASSERT_TRUE(t->waitFor("red plain")) << t->screen();
  std::this_thread::sleep_for(200ms);
  const std::string before = snapshot(*t);
  for (std::string_view key : {"F9", "Escape"}) {
    popUpAndDown(*t, key);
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
  } programs[] = {
      {"less notes.txt", "line 1 of the notes", "q"},
      {"vim -u NONE -N notes.txt", "line 1 of the notes", ":q!\r"},
  };
  for (const auto& p : programs) {
    auto t = start();
    atPrompt(*t);
    run(*t, p.command);
    ASSERT_TRUE(t->waitFor(p.shown)) << t->screen();
    std::this_thread::sleep_for(300ms);
    const std::string before = snapshot(*t);
    t->send("C-]");
    ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
    EXPECT_TRUE(fs::exists(inst.zept() / "ZEPT.SCN")) << "the alternate screen is kept while TRAVLEX is up";
    t->send("Escape");
    ASSERT_TRUE(t->waitForGone(kMenuTitle)) << t->screen();
    std::this_thread::sleep_for(150ms);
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
  run(*t, "sleep 1; echo written-$((6*7))");
  t->send("C-]");
  ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
  std::this_thread::sleep_for(1500ms);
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
  std::this_thread::sleep_for(300ms);
  auto askRemoval = [&] {
    t->send("C-]");
    ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
    t->send("F10");
    ASSERT_TRUE(t->waitFor("Are you sure? 'Y'es or 'N'o")) << t->screen();
    t->send("n", true);
    ASSERT_TRUE(t->waitFor("Should FERROLAN remain in memory? 'Y'es or 'N'o")) << t->screen();
    t->send("n", true);
  };
  askRemoval();
  ASSERT_TRUE(t->waitFor("Unable to terminate at this time. Try later.")) << t->screen();
  EXPECT_NE(t->screen().find("Press any key to continue "), std::string::npos);
  t->send("x", true);
  ASSERT_TRUE(t->waitForGone(kMenuTitle)) << t->screen();
  t->send("C-c");
  atPrompt(*t);
  std::this_thread::sleep_for(300ms);
  askRemoval();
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
  ASSERT_TRUE(t->waitFor("before-42"));
  std::this_thread::sleep_for(200ms);
  const std::string before = snapshot(*t);
  t->send("C-]");
  ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
  const int pid = popUpPid(*t);
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(t->waitForGone(kMenuTitle)) << t->screen();
  std::this_thread::sleep_for(200ms);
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

}  // namespace
}  // namespace travlex::e2e
