// The resident mode in a real kitty terminal, whose keyboard reports every
// press and release: the configured chord "Both SHIFT keys and SPACE BAR"
// (a fresh TRAVLEX.EXE's hotkey) pops TRAVLEX up, pressed on a real X
// keyboard one key at a time. Skipped where no X display with kitty can be
// had.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <thread>

#include "e2e/kitty_session.h"
#include "e2e/tmux_session.h"

namespace travlex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMenuTitle = "[ Zept Report Main Menu ]";
constexpr std::string_view kPopDownLine = "F9  - Save Files and Pop Down";
constexpr std::string_view kPrompt = "res>";

using Keys = std::vector<std::string_view>;  // xte commands
// Both Shift keys held, the space bar pressed, then the Shifts let go.
const Keys kChord = {"keydown Shift_L", "keydown Shift_R", "key space", "keyup Shift_R", "keyup Shift_L"};
const Keys kFallbackKey = {"keydown Control_L", "key bracketright", "keyup Control_L"};

// Once TRAVLEX has ended, the terminal is asked for its key flags; the tty
// echoes the answer in plain sight.
constexpr std::string_view kAfterwards = "./TRAVLEX.EXE /R; printf 'flags after:\\033[?u'; exec sleep 600";

class KittyResident : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(inst.zept() / "TESTER.DAT", "Pat Tester\r\n0\r\n");
    writeFile(inst.zept() / "PROGRAM.DAT", "Widget\r\n");
    const fs::path base = inst.root().parent_path();
    term = std::make_unique<KittySession>(
        base, inst.zept(), std::vector<std::string>{"sh", "-c", std::string(kAfterwards)},
        std::vector<std::string>{"SHELL=/bin/sh", "PS1=" + std::string(kPrompt) + " ",
                                 "XDG_RUNTIME_DIR=" + base.string()});
    if (!term->failure().empty()) GTEST_SKIP() << "no X display with kitty here: " << term->failure();
    ASSERT_EQ(term->focus(), "");
    ASSERT_TRUE(term->waitFor(kPrompt)) << term->screen();
  }

  // The relay: the one process of this installation's TRAVLEX.EXE while
  // TRAVLEX is not up.
  std::vector<int> travlexProcesses() const {
    std::vector<int> out;
    const fs::path exe = fs::canonical(inst.zept() / "TRAVLEX.EXE");
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code ec;
      if (fs::read_symlink(e.path() / "exe", ec) == exe) out.push_back(std::stoi(name));
    }
    return out;
  }

  void press(const Keys& keys) { ASSERT_EQ(term->xte(keys), ""); }
  void type(std::string_view text) { ASSERT_EQ(term->type(text), ""); }
  void enter(std::string_view line) {
    type(line);
    press({"key Return"});
  }

  // The hotkey brings the menu up over `before`; `leave` takes it down and
  // the screen, colours and cursor, is `before` again.
  void popUpAndDown(const std::string& before, std::string_view leave, const Keys& hotkey = kChord) {
    press(hotkey);
    ASSERT_TRUE(term->waitFor(kMenuTitle)) << term->screen();
    EXPECT_NE(term->screen().find(kPopDownLine), std::string::npos) << term->screen();
    press({leave});
    ASSERT_TRUE(term->waitForGone(kMenuTitle)) << term->screen();
    EXPECT_TRUE(term->waitUntil([&] { return term->snapshot() == before; }))
        << leave << "\nbefore:\n" << before << "\nafter:\n" << term->snapshot();
  }

  // The screen once `text` shows and nothing has changed for a moment.
  std::string settledOn(std::string_view text) {
    EXPECT_TRUE(term->waitFor(text)) << term->screen();
    std::string last = term->snapshot();
    term->waitUntil([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::string now = term->snapshot();
      const bool same = now == last;
      last = std::move(now);
      return same;
    });
    return last;
  }

  Installation inst;
  std::unique_ptr<KittySession> term;
};

TEST_F(KittyResident, TheChordPopsUpOverTheShellAndItsSpaceNeverReachesTheLine) {
  type("echo ab");
  const std::string before = settledOn(std::string(kPrompt) + " echo ab");
  popUpAndDown(before, "key Escape");
  popUpAndDown(before, "key F9");
  popUpAndDown(before, "key F9", kFallbackKey);  // Ctrl+] keeps working
  // Had a space got through, the shell would say "ab cd".
  enter("cd");
  ASSERT_TRUE(term->waitFor("\nabcd\n")) << term->screen();
  EXPECT_EQ(term->screen().find("ab cd"), std::string::npos) << term->screen();
}

// The shift-state word takes Caps Lock in only while it is held down: held,
// it makes the chord another key combination; locked on and let go, it does
// not count.
TEST_F(KittyResident, AHeldCapsLockBlocksTheChordAndALockedOneDoesNot) {
  type("echo ab");
  ASSERT_TRUE(term->waitFor(std::string(kPrompt) + " echo ab")) << term->screen();
  press({"keydown Caps_Lock", "keydown Shift_L", "keydown Shift_R", "key space", "keyup Shift_R", "keyup Shift_L",
         "keyup Caps_Lock"});
  enter("42");
  ASSERT_TRUE(term->waitFor("\nab 42\n")) << "the space went on to the shell\n" << term->screen();
  EXPECT_EQ(term->screen().find(kMenuTitle), std::string::npos);
  popUpAndDown(settledOn(kPrompt), "key F9");
}

TEST_F(KittyResident, TheChordPopsUpOverVimAndTypingThereIsUnchanged) {
  enter("vim -u NONE -N typed.txt");
  ASSERT_TRUE(term->waitFor("\"typed.txt\" [New]")) << term->screen();
  press({"key i"});
  ASSERT_TRUE(term->waitFor("-- INSERT --")) << term->screen();
  // Capitals, digits and the punctuation of both levels of a US keyboard.
  const std::string line = "Hello World 42: A-Z, (x+y)*3 = [7]; {'ok'} \"q\" <a|b> ~`!@#$%^&_\\/?.";
  type(line);
  const std::string before = settledOn(line);
  popUpAndDown(before, "key F9");
  // Typed straight on: the chord's space must not stand before it.
  type("X");
  press({"key Escape"});
  enter(":w");
  ASSERT_TRUE(term->waitFor("written")) << term->screen();
  EXPECT_EQ(readFile(inst.zept() / "typed.txt"), line + "X\n");
  // Back at the shell, on the main screen, the chord works as before.
  enter(":q");
  popUpAndDown(settledOn(kPrompt), "key Escape");
}

// Ended by a signal over a full-screen program (after a pop-up there), the
// relay takes its key flags off both screens' stacks: the shell after it
// gets its keys as before.
TEST_F(KittyResident, EndedOverVimTheRelayLeavesNoKeyFlagsBehind) {
  enter("vim -u NONE -N notes.txt");
  ASSERT_TRUE(term->waitFor("\"notes.txt\" [New]")) << term->screen();
  popUpAndDown(settledOn("\"notes.txt\" [New]"), "key F9");
  const std::vector<int> relay = travlexProcesses();
  ASSERT_EQ(relay.size(), 1u);
  ::kill(relay[0], SIGTERM);
  ASSERT_TRUE(term->waitFor("flags after:")) << term->screen();
  EXPECT_TRUE(term->waitFor("flags after:^[[?0u")) << term->screen();
}

// The screen text comes as kitty's JSON, with every non-ASCII character
// escaped; a wrong decoding would make the comparisons above meaningless.
TEST(KittyReply, JsonStringUndoesTheEscapes) {
  const struct {
    const char* json;
    bool found;
    std::string value;
  } cases[] = {
      {R"({"ok": true, "data": "res> \n\u2554\u2550[ A ]\t\"q\" \\ \/"})", true,
       "res> \n\u2554\u2550[ A ]\t\"q\" \\ /"},
      {R"({"data":"\u00e9\u0041"})", true, "\u00e9A"},
      {R"({"data": "\ud83d\ude00!"})", true, "\U0001F600!"},
      {R"({"ok": false, "error": "no window"})", false, ""},
      {R"({"data": "cut short)", false, ""},
      {R"({"data": 5})", false, ""},
  };
  for (const auto& c : cases) {
    std::string value;
    EXPECT_EQ(JsonString(c.json, "data", value), c.found) << c.json;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.json;
    }
  }
}

}  // namespace
}  // namespace travlex::e2e
