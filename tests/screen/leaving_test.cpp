// Leaving with work held unsaved: the program names it and asks; going back
// is what Enter and Esc do; without unsaved work nothing is asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/frame.h"
#include "core/leaving.h"
#include "core/startup.h"
#include "resident/cycle.h"
#include "support/frame_recorder.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;
using test::FrameRecorder;

// The question asked whenever work is held at leaving.
constexpr std::string_view kQuestion = "'G'o back to it, 'S'ave again or 'L'eave without it";

void Install(const test::TestPc& t) {
  // The "x\r\n" contents are what a failed save must leave in TESTER.DAT.
  t.writeFile("TRAVLEX.EXE", "not a real executable");
  t.writeFile("TESTER.DAT", "x\r\n");
  t.writeFile("PROGRAM.DAT", "x\r\n");
}

// The program's end code, or nothing when it was still running as the keys
// ran out.
std::optional<int> RunToTheEnd(test::TestPc& t) {
  // RunTravlex ends by throwing: ProgramEnd carries the exit code, and ScriptExhausted means the
  // keys ran out first; a ScriptExhausted and a normal return both give nullopt.
  try {
    RunTravlex(t.app);
  } catch (const ProgramEnd& end) {
    return end.code;
  } catch (const ScriptExhausted&) {
  }
  return std::nullopt;
}

// F4, a typed text, Esc; the save fails once and the tester keeps the text.
void KeepAProblemText(test::TestPc& t, std::string_view text) {
  // failAt 1 with only Create fails the first file creation, which is the save of the F4 text, so
  // the text stays held.
  t.pc.dos.fault = DosFault{.failAt = 1, .only = DosOp::Create};
  t.host.press(keys::F(4));
  t.host.type(text);
  t.host.press(keys::kEsc);
  t.host.type("n");  // not back to the text: it is kept
}

// ends says whether the key should end the program.
struct Answer {
  std::string_view name;
  Key key;
  bool ends;
};

TEST(Leaving, F9WithAKeptTextNamesItAndOnlyLeavesWhenTold) {
  const Answer answers[] = {
      {"G", keys::Char('g'), false},
      {"Enter", keys::kEnter, false},
      {"Esc", keys::kEsc, false},
      {"L", keys::Char('L'), true},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.name);
    // A fresh TestPc per answer, so each one starts from the same held text.
    test::TestPc t;
    Install(t);
    FrameRecorder frames(t);
    KeepAProblemText(t, "kept words");
    t.host.press(keys::F(9));
    t.host.press(a.key);
    const std::optional<int> end = RunToTheEnd(t);
    EXPECT_EQ(end.has_value(), a.ends);
    const test::Frame* asked = frames.find(kQuestion, 18);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(FrameRecorder::row(*asked, 9).substr(20, 33), "Held by TRAVLEX, not in its file:");
    EXPECT_EQ(FrameRecorder::row(*asked, 10).substr(20, 26), "C:\\ZEPT\\PROBLEM.TMP - text");
    // The text is not written, whether the answer leaves or goes back.
    EXPECT_FALSE(t.exists("PROBLEM.TMP"));
    if (!a.ends) {
      EXPECT_EQ(t.text(13, 25, 10), "F1  - Help") << "back at the menu";
      EXPECT_EQ(t.row(18).find("'G'o back"), std::string::npos) << "the question is gone";
      // Going back keeps the path held, so a later leave asks again.
      EXPECT_EQ(t.app.state.unsavedText, "C:\\ZEPT\\PROBLEM.TMP");
    }
  }
}

TEST(Leaving, SaveAgainWritesTheTextAndLeaves) {
  test::TestPc t;
  Install(t);
  KeepAProblemText(t, "kept words");
  t.host.press(keys::F(9));
  // The fault was used up by the F4 save, so this second create succeeds and the program ends with
  // 0.
  t.host.press(keys::Char('s'));
  EXPECT_EQ(RunToTheEnd(t), 0);
  // The kept text is written with a CRLF line end.
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), "kept words\r\n");
  EXPECT_EQ(t.row(1), std::string(80, ' ')) << "the usual cleared screen";
}

TEST(Leaving, ASaveThatFailsAgainAsksAgain) {
  test::TestPc t;
  Install(t);
  t.app.state.testerUnsaved = true;
  t.app.state.tester.answers[0] = "NEW NAME";
  t.host.press(keys::F(9));
  // Set before the run starts, so the first create, and the one that fails, is the TESTER.DAT save
  // that S tries.
  t.pc.dos.fault = DosFault{.failAt = 1, .only = DosOp::Create};
  t.host.press(keys::Char('s'));
  EXPECT_EQ(RunToTheEnd(t), std::nullopt) << "asked again, and the keys ran out";
  EXPECT_EQ(t.pc.dos.fault.seen, 1) << "the save was tried";
  EXPECT_TRUE(t.app.state.testerUnsaved);
  EXPECT_NE(t.row(18).find(std::string(kQuestion)), std::string::npos) << "the question stands again";
  // The failed save left the installed file's contents as they were.
  EXPECT_EQ(t.readFile("TESTER.DAT"), "x\r\n");
}

// Every kind of held work is named, one line each, in one list.
TEST(Leaving, EveryKindOfHeldWorkIsListed) {
  test::TestPc t;
  t.app.state.testerUnsaved = true;
  t.app.state.programUnsaved = true;
  t.app.state.devAnswers[3] = "an answer";
  t.app.state.unsavedText = "C:\\ZEPT\\APPLIC.TMP";
  // HeldUnsaved lists tester, program and developer answers, then the text, in that order; a
  // single non-empty devAnswers entry is enough for the developer line.
  const std::vector<UnsavedWork> work = HeldUnsaved(t.app);
  ASSERT_EQ(work.size(), 4u);
  const std::string expected[] = {"C:\\ZEPT\\TESTER.DAT - tester answers", "C:\\ZEPT\\PROGRAM.DAT - program answers",
                                  "C:\\ZEPT\\DEV.DAT - developer answers", "C:\\ZEPT\\APPLIC.TMP - text"};
  // Esc is queued so the question ReadyToLeave asks gets an answer that goes back, hence false.
  t.host.press(keys::kEsc);
  FrameRecorder frames(t);
  EXPECT_FALSE(ReadyToLeave(t.app));
  const test::Frame* asked = frames.find(kQuestion, 18);
  ASSERT_NE(asked, nullptr);
  for (int i = 0; i < 4; ++i) {
    // One line per kind, from row 10 down, starting at column 21.
    EXPECT_EQ(FrameRecorder::row(*asked, 10 + i).substr(20, expected[i].size()), expected[i]);
  }
  EXPECT_EQ(FrameRecorder::attr(*asked, 10, 21), t.app.colors.ColorWindow);
}

TEST(Leaving, AltBackspaceAndTheEndOfAReportAskToo) {
  {
    test::TestPc t;
    Install(t);
    t.app.state.programUnsaved = true;
    // Alt-Backspace leads to the same question: G returns to the menu, and L ends with code 1 and
    // the error line on row 1.
    t.host.press(keys::kAltBackspace);
    t.host.press(keys::Char('g'));
    EXPECT_EQ(RunToTheEnd(t), std::nullopt);
    EXPECT_EQ(t.text(13, 25, 10), "F1  - Help");
  }
  {
    test::TestPc t;
    Install(t);
    t.app.state.programUnsaved = true;
    t.host.press(keys::kAltBackspace);
    t.host.press(keys::Char('l'));
    EXPECT_EQ(RunToTheEnd(t), 1);
    EXPECT_EQ(t.row(1).substr(0, 57), "Error in system contact your test developer, thank you...");
  }
  {
    test::TestPc t;
    t.app.state.programUnsaved = true;
    t.app.readyToLeave = ReadyToLeave;
    t.host.press(keys::kEsc);
    // ExitToDos consults app.readyToLeave; because Esc goes back, the call returns and the flag
    // stays set.
    ExitToDos(t.app, false);  // the end of a report in the normal mode
    EXPECT_TRUE(t.app.state.programUnsaved);
  }
}

TEST(Leaving, AResidentCopyIsNotRemovedOverHeldWork) {
  test::TestPc t;
  // Removal is allowed, so only the held text can keep removeCalls at 0.
  t.kernel.allowRemoval = true;
  t.app.readyToLeave = ReadyToLeave;
  t.app.state.unsavedText = "C:\\ZEPT\\PROBLEM.TMP";
  t.host.press(keys::Char('n'));  // do not remain in memory
  t.host.press(keys::kEnter);     // but go back to the text
  AskStayResident(t.app);
  EXPECT_EQ(t.kernel.removeCalls, 0);
}

TEST(Leaving, NothingHeldNothingAsked) {
  test::TestPc t;
  Install(t);
  FrameRecorder frames(t);
  t.host.press(keys::F(9));
  // With nothing held, F9 ends with code 0 and the question never appears on row 18.
  EXPECT_EQ(RunToTheEnd(t), 0);
  EXPECT_EQ(frames.find(kQuestion, 18), nullptr);
}

}  // namespace
}  // namespace travlex
