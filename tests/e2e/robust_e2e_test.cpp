// The real TRAVLEX.EXE against what a hostile tester can do to it: signals,
// files that are not files, no screen, a full disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {
namespace fs = std::filesystem;

// The text waited for, here and in every test below, as the sign that the main menu is drawn.
constexpr std::string_view kMenuTitle = "[ Zept Report Main Menu ]";

// Maps each entry of `dir` (not its subfolders) to its bytes, or to "<not a file>" for anything
// else, so two calls taken before and after a run show any file created, removed or changed.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    out[name] = e.is_regular_file() ? readFile(e.path()) : "<not a file>";
  }
  return out;
}

// 33 answers, each padded to `width` as the form pads them, and the counter.
std::string testerDat(std::string_view lineEnd, int counter, std::size_t width = 0) {
  std::string bytes;
  for (int i = 1; i <= 33; ++i) {
    std::string answer = "answer " + std::to_string(i);
    // Only shorter answers are padded; width 0 leaves each one as it is. For example, with width
    // 29, "answer 1" gets 21 blanks and "answer 10" gets 20.
    if (answer.size() < width) answer.resize(width, ' ');
    bytes += answer + std::string(lineEnd);
  }
  // The counter line is a blank, the number and a blank, e.g. " 5 \r\n" for counter 5 with CR LF
  // endings.
  return bytes + " " + std::to_string(counter) + " " + std::string(lineEnd);
}

// Each test gets its own Installation. SetUp fills in TESTER.DAT with counter 5 and PROGRAM.DAT,
// so TRAVLEX starts at the main menu rather than at the form it opens when TESTER.DAT is missing.
class Robust : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(inst.zept() / "TESTER.DAT", testerDat("\r\n", 5));
    writeFile(inst.zept() / "PROGRAM.DAT", "Widget\r\n");
  }
  // TRAVLEX started so that its process id and the terminal modes before
  // and after it are known.
  std::unique_ptr<TmuxSession> start(const std::string& env = "") {
    // The inner sh writes its own pid and then execs TRAVLEX, so travlex.pid holds TRAVLEX's pid.
    // `env` goes before that sh so the variables reach TRAVLEX. The stty -g dumps bracket the run,
    // and `(exit $code)` ends the pane's command with TRAVLEX's own status.
    const std::string r = inst.root().string();
    return std::make_unique<TmuxSession>(
        inst.zept(), "stty -g > " + r + "/before.stty; " + env + " sh -c 'echo $$ > " + r +
                         "/travlex.pid; exec ./TRAVLEX.EXE'; code=$?; stty -g > " + r +
                         "/after.stty; (exit $code)");
  }
  // The file exists only once the inner shell has run; tests call this after the menu is shown.
  pid_t pid() const { return static_cast<pid_t>(std::stol(readFile(inst.root() / "travlex.pid"))); }
  // The line modes must match byte for byte, the alternate screen must be off and the cursor
  // visible, whatever way TRAVLEX ended.
  void expectTerminalGivenBack(const TmuxSession& t) const {
    EXPECT_EQ(readFile(inst.root() / "after.stty"), readFile(inst.root() / "before.stty")) << "line modes";
    EXPECT_EQ(t.query("#{alternate_on}"), "0") << "alternate screen left";
    EXPECT_EQ(t.query("#{cursor_flag}"), "1") << "cursor shown";
  }
  Installation inst;
};

// ---- Signals ----

// One test per signal, so that they run side by side.
class RobustSignal : public Robust, public ::testing::WithParamInterface<int> {};

// The expected status is the one the shell reports for a process ended by that signal, 128 plus
// its number. For example, SIGTERM (15) must show as "[exit 143]".
TEST_P(RobustSignal, ASignalThatWouldEndItGivesTheTerminalBack) {
  const int sig = GetParam();
  auto t = start();
  ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
  ASSERT_EQ(::kill(pid(), sig), 0);
  ASSERT_TRUE(t->waitFor("[exit " + std::to_string(128 + sig) + "]")) << t->screen();
  expectTerminalGivenBack(*t);
}

// The name generator gives each case a name from its number, e.g. "signal15". SIGRTMIN and
// SIGRTMAX are read at run time, so their names follow the C library in use.
INSTANTIATE_TEST_SUITE_P(EverySignal, RobustSignal,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                           SIGXCPU, SIGIO, SIGRTMIN, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "signal" + std::to_string(info.param);
                         });

// Both signals are sent while the menu is up. TRAVLEX is then expected to keep running and still
// end with status 0 on F9.
TEST_F(Robust, SigpipeAndSigxfszAreIgnored) {
  for (int sig : {SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(std::string("signal ") + std::to_string(sig));
    auto t = start();
    ASSERT_TRUE(t->waitFor(kMenuTitle)) << t->screen();
    ASSERT_EQ(::kill(pid(), sig), 0);
    t->send("F9");
    ASSERT_TRUE(t->waitFor("[exit 0]")) << t->screen();
    expectTerminalGivenBack(*t);
  }
}

// ---- Files that are not files ----

struct NotAFileCase {
  // Shown by SCOPED_TRACE when a case fails.
  std::string_view name;
  // Turns a regular file of the given installation into something that is not one.
  std::function<void(const Installation&)> make;
  std::string_view key;     // what reads the file
  std::string_view answer;  // to the question it asks, if any
  // The message expected instead of a hang.
  std::string_view said;
};

TEST_F(Robust, AFileThatIsNoFileIsToldNeverWaitedOn) {
  const NotAFileCase cases[] = {
      {"a FIFO as TESTER.DAT",
       [](const Installation& i) {
         fs::remove(i.zept() / "TESTER.DAT");
         ASSERT_EQ(::mkfifo((i.zept() / "TESTER.DAT").c_str(), 0600), 0);
       },
       "F10", "y", "Unable to read TESTER.DAT File"},
      {"AUTOEXEC.BAT linked to an endless device",
       [](const Installation& i) { fs::create_symlink("/dev/zero", i.root() / "AUTOEXEC.BAT"); }, "F10",
       "y", "Unable to read AUTOEXEC.BAT File"},
      {"a FIFO as the help file",
       [](const Installation& i) {
         fs::remove(i.zept() / "TRAVLEX.HLP");
         ASSERT_EQ(::mkfifo((i.zept() / "TRAVLEX.HLP").c_str(), 0600), 0);
       },
       "F1", "", "ERROR: Help Missing."},
  };
  for (const NotAFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh installation per case, since `make` damages files that the next case needs whole.
    Installation fresh;
    writeFile(fresh.zept() / "TESTER.DAT", testerDat("\r\n", 5));
    writeFile(fresh.zept() / "PROGRAM.DAT", "Widget\r\n");
    TmuxSession t(fresh.zept(), "./TRAVLEX.EXE");
    ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
    c.make(fresh);  // after the start, which would open the form on a missing TESTER.DAT
    t.send(c.key);
    // Only the report path (F10) asks "Are you sure?". After its error TRAVLEX offers another
    // report, which is declined. The help case waits for its message to leave before F9 ends the
    // program.
    if (!c.answer.empty()) {
      ASSERT_TRUE(t.waitFor("Are you sure?")) << t.screen();
      t.send(c.answer, true);
    }
    EXPECT_TRUE(t.waitFor(c.said)) << t.screen();
    if (!c.answer.empty()) {
      ASSERT_TRUE(t.waitFor("Create another ZEPT REPORT?")) << t.screen();
      t.send("n", true);
    } else {
      ASSERT_TRUE(t.waitForGone(c.said)) << t.screen();
      t.send("F9");
    }
    EXPECT_TRUE(t.waitFor("[exit 0]")) << t.screen();
  }
}

TEST_F(Robust, AFifoAsTesterDatAtTheStartOpensTheFormInsteadOfWaiting) {
  fs::remove(inst.zept() / "TESTER.DAT");
  ASSERT_EQ(::mkfifo((inst.zept() / "TESTER.DAT").c_str(), 0600), 0);
  TmuxSession t(inst.zept(), "./TRAVLEX.EXE");
  EXPECT_TRUE(t.waitFor("Tester Information Report")) << t.screen();
}

// ---- No screen ----

TEST_F(Robust, RefusesToStartWithoutAScreenAndTouchesNoFile) {
  // Each case refuses at once with status 1, leaving ZEPT's files as they were.
  struct Case {
    std::string_view name;
    std::string command;
    std::string_view said;
  };
  const Case cases[] = {
      {"output to a file", "./TRAVLEX.EXE > ../out.txt", "TRAVLEX needs a terminal on its standard output"},
      {"input from a file", "./TRAVLEX.EXE < /dev/null", "TRAVLEX needs a terminal on its standard input"},
      {"a dumb terminal", "TERM=dumb ./TRAVLEX.EXE", "TRAVLEX needs a terminal that can move its cursor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten every round so `before` always holds a previous report that a start would archive.
    writeFile(inst.zept() / "ZEPT.RPT", "the previous report\r\n");
    const auto before = filesIn(inst.zept());
    TmuxSession t(inst.zept(), c.command);
    ASSERT_TRUE(t.waitFor("[exit 1]")) << t.screen();
    EXPECT_NE(t.screen().find(c.said), std::string::npos) << t.screen();
    EXPECT_EQ(filesIn(inst.zept()), before);
    // The shell creates out.txt for the redirection even when TRAVLEX refuses; nothing may have
    // been written into it.
    if (fs::exists(inst.root() / "out.txt")) {
      EXPECT_EQ(readFile(inst.root() / "out.txt"), "");
    }
  }
}

// ---- What stays on the terminal keeps its colours ----

TEST_F(Robust, TheMessageLeftOnTheTerminalKeepsItsColours) {
  struct Case {
    std::string_view name;
    std::string env;
    bool coloured;
  };
  // Without NO_COLOR, colour codes must stand before the message. With NO_COLOR=1, no escape may
  // appear anywhere on the screen.
  const Case cases[] = {{"colours", "", true}, {"NO_COLOR", "NO_COLOR=1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Started from the folder above its own, a start the test expects to end with status 1 and an
    // " ERROR:" line left on the terminal.
    TmuxSession t(inst.root(), "env " + c.env + " ZEPT/TRAVLEX.EXE");
    ASSERT_TRUE(t.waitFor("[exit 1]")) << t.screen();
    const std::string shown = t.screenWithColors();
    // `before` is what stands on that row ahead of " ERROR:", i.e. the colour escapes that
    // introduce it.
    const auto at = shown.find(" ERROR:");
    ASSERT_NE(at, std::string::npos) << shown;
    // Colour 15 is bright white: SGR 97 on a sixteen-colour terminal.
    const std::string before = shown.substr(shown.rfind('\n', at) + 1, at - shown.rfind('\n', at) - 1);
    if (c.coloured) {
      EXPECT_NE(before.find("97"), std::string::npos) << before;
    } else {
      EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    }
  }
}

// ---- A file-size limit ----

TEST_F(Robust, AFileSizeLimitIsAWriteErrorNotTheEnd) {
  // About 16 KB of problem text, more than the 8-block file-size limit lets the report reach.
  writeFile(inst.zept() / "PROBLEM.TMP", std::string(200, 'p') + "\r\n" + std::string(16000, 'q') + "\r\n");
  TmuxSession t(inst.zept(), "ulimit -f 8; ./TRAVLEX.EXE");  // 4 or 8 KB, whichever the shell counts in
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  // The limit must surface as this write error and let the run go on to a normal end.
  ASSERT_EQ(CreateReportAndQuit(t, "Unable to write ZEPT.RPT File"), "") << t.screen();
  // Neither a report cut short nor the temporary copy it was written into may stay, and the
  // problem text is kept.
  EXPECT_FALSE(fs::exists(inst.zept() / "ZEPT.RPT")) << "no report cut at the limit";
  EXPECT_FALSE(fs::exists(inst.zept() / "ZEPT.RPT.$$$"));
  EXPECT_TRUE(fs::exists(inst.zept() / "PROBLEM.TMP"));
}

// ---- The DOS shell ----

TEST_F(Robust, TheShellBannerStandsInItsColoursAboveThePrompt) {
  TmuxSession t(inst.zept(), "env SHELL=/bin/sh PS1='dos> ' ./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  t.send("F6");
  ASSERT_TRUE(t.waitFor("dos>")) << t.screen();
  int bannerRow = 0;
  int promptRow = 0;
  // Rows are counted from 1; a 25-row pane puts the banner on row 24 just above the prompt.
  for (int r = 1; r <= 25; ++r) {
    const std::string row = t.row(r);
    if (row.find("<<< Type EXIT to return to the Zept Reporter. >>>") != std::string::npos) bannerRow = r;
    if (row.rfind("dos>", 0) == 0) promptRow = r;
  }
  EXPECT_EQ(bannerRow, 24) << t.screen();
  EXPECT_EQ(promptRow, 25) << t.screen();
  // Yellow on blue: SGR 93 and 44 on a sixteen-colour terminal, across the row.
  const std::string shown = t.screenWithColors();
  const auto at = shown.find("<<< Type EXIT");
  ASSERT_NE(at, std::string::npos);
  const std::string lead = shown.substr(shown.rfind('\n', at) + 1, at - shown.rfind('\n', at) - 1);
  EXPECT_NE(lead.find("93"), std::string::npos) << lead;
  EXPECT_NE(lead.find("44"), std::string::npos) << lead;
  t.send("exit", true);
  t.send("Enter");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  t.send("F9");
  EXPECT_TRUE(t.waitFor("[exit 0]")) << t.screen();
}

// ---- A full disk ----

// A small ext4 file system with 1 KB blocks, mounted while it lives.
class SmallDisk {
 public:
  // A 1 MB image with 1 KB blocks and no journal. mounted_ is true only if truncate, mkfs.ext4 and
  // the loop mount all succeed.
  explicit SmallDisk(const fs::path& base) : image_(base / "disk.img"), mount_(base / "disk") {
    fs::create_directories(mount_);
    const std::string make = "truncate -s 1M " + image_.string() + " && mkfs.ext4 -q -F -b 1024 -O ^has_journal " +
                             image_.string() + " >/dev/null 2>&1 && mount -o loop " + image_.string() + " " +
                             mount_.string() + " 2>/dev/null";
    mounted_ = std::system(make.c_str()) == 0;
  }
  ~SmallDisk() {
    // A lazy unmount, so the mount goes even if a file on it is still open.
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const fs::path& root() const { return mount_; }
  // Takes every block left.
  void fill() const {
    // Writes 1 KB blocks until a write fails. The one-byte files after it then take whatever space
    // or inodes remain, stopping at the first open or write that fails.
    const int fd = ::open((mount_ / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(1024, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::fsync(fd);
    ::close(fd);
    // The last bytes of a block that was only partly written.
    for (int i = 0; i < 1024; ++i) {
      const int small = ::open((mount_ / ("F" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0600);
      if (small < 0) break;
      const bool wrote = ::write(small, "x", 1) == 1;
      ::close(small);
      if (!wrote) break;
    }
  }

 private:
  fs::path image_;
  fs::path mount_;
  bool mounted_ = false;
};

TEST_F(Robust, AFullDiskEmptiesNoFile) {
  // Skipped rather than failed where the disk cannot be made.
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  SmallDisk disk(inst.root().parent_path());
  if (!disk.mounted()) GTEST_SKIP() << "no loop-mounted ext4 here (mkfs.ext4, mount -o loop)";
  const fs::path zept = disk.root() / "ZEPT";
  fs::create_directories(zept);
  // Links to the program and the help file, so that only the data files take space on the small
  // disk.
  fs::create_symlink(inst.zept() / "TRAVLEX.EXE", zept / "TRAVLEX.EXE");
  fs::create_symlink(inst.zept() / "TRAVLEX.HLP", zept / "TRAVLEX.HLP");
  const std::string tester = testerDat("\n", 5, 29);
  // 33 lines of 29 characters plus "\n" make 990 bytes, and " 5 \n" adds 4, giving 994 and one 1
  // KB block. With CR LF the lines take 1023 bytes and the counter 5 more, 1028 in all, which
  // needs a second block the full disk does not have.
  ASSERT_EQ(tester.size(), 994u) << "one block as it is, two once rewritten with CR LF";
  writeFile(zept / "TESTER.DAT", tester);
  writeFile(zept / "PROGRAM.DAT", "Widget\r\n");
  writeFile(zept / "ZEPT.RPT", "the previous report\r\n");
  writeFile(zept / "PROBLEM.TMP", "It stops.\r\n");
  disk.fill();
  const auto before = filesIn(zept);

  TmuxSession t(zept, "TRAVLEX_DRIVE_C=" + disk.root().string() + " ./TRAVLEX.EXE");
  ASSERT_TRUE(t.waitFor(kMenuTitle)) << t.screen();
  // The failure expected is rewriting TESTER.DAT, the one file that grows on this run.
  ASSERT_EQ(CreateReportAndQuit(t, "Unable to write TESTER.DAT File"), "") << t.screen();

  // The counter TESTER.DAT could not store still numbers the report, so the
  // previous report goes to its archive before the full disk stops the new one.
  auto expected = before;
  // The counter 5 names the archive, so the previous report must sit whole under ZEPT.5. All other
  // files, including the filler, must be unchanged.
  expected["ZEPT.5"] = expected["ZEPT.RPT"];
  expected.erase("ZEPT.RPT");
  EXPECT_EQ(filesIn(zept), expected) << "every file whole, the previous report under its number, no copy left behind";
}

}  // namespace
}  // namespace travlex::e2e
