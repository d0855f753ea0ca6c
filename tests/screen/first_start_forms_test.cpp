// The first start of a fresh installation: the tester form, then the program
// form, then the main menu.
#include <gtest/gtest.h>

#include <string>

#include "core/startup.h"
#include "host/headless.h"
#include "machine/keys.h"
#include "support/frame_recorder.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::FrameRecorder;

// Index of the first recorded screen holding text on row r; -1 when none.
int firstFrameWith(const FrameRecorder& frames, std::string_view text, int r) {
  // Frames are kept in the order they were recorded, so comparing the indexes this returns tells
  // which form appeared first.
  for (std::size_t i = 0; i < frames.frames.size(); ++i) {
    if (FrameRecorder::column(frames.frames[i], text, r)) return static_cast<int>(i);
  }
  return -1;
}

// RunTravlex keeps reading keys; once the script runs out, ScriptExhausted ends the run with the
// screen as it was left.
void runUntilKeysRunOut(App& app) {
  try {
    RunTravlex(app);
  } catch (const ScriptExhausted&) {
  }
}

// All four combinations of the two data files being present or absent are covered.
TEST(FirstStart, MissingDataFilesOpenTheTesterFormThenTheProgramForm) {
  struct Case {
    bool tester, program;  // present before the start
  };
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    test::TestPc t;
    t.writeFile("TRAVLEX.EXE", "not a real executable");
    if (c.tester) t.writeFile("TESTER.DAT", "Pat\r\n");
    if (c.program) t.writeFile("PROGRAM.DAT", "Widget\r\n");
    FrameRecorder frames(t);
    // "pat" fills the tester form, and each Esc leaves a form. Keys are queued only for the forms
    // expected to open, so an extra form would run out of keys.
    if (!c.tester) t.host.type("pat");
    if (!c.tester) t.host.press(keys::kEsc);
    if (!c.program) t.host.press(keys::kEsc);
    runUntilKeysRunOut(t.app);
    const int tester = firstFrameWith(frames, "Tester Information Report", 20);
    const int program = firstFrameWith(frames, "Program Information Report", 20);
    // A form appears exactly when its file was missing.
    EXPECT_EQ(tester >= 0, !c.tester) << c.tester << c.program;
    EXPECT_EQ(program >= 0, !c.program) << c.tester << c.program;
    if (!c.tester && !c.program) {
      EXPECT_LT(tester, program);
    }
    EXPECT_NE(ScreenDump(t.pc).find("Zept Report Main Menu"), std::string::npos) << "then the menu";
    if (!c.tester) {
      const std::string dat = t.readFile("TESTER.DAT");
      // The name is stored capitalised as "Pat" and padded with blanks.
      EXPECT_EQ(dat.substr(0, 5), "Pat  ");
      EXPECT_TRUE(dat.ends_with("\r\n 0 \r\n")) << "the counter is set only after the first forms";
    }
    // The in-memory counter is 1 in every case, even where the file just written holds 0.
    EXPECT_EQ(t.app.state.SubmissionCounter, 1);
  }
}

}  // namespace
}  // namespace travlex
