/*
 * These tests drive DocumentScreen, which edits one free-text report file inside a framed editor
 * window. DocumentPc fixes the colour attributes, matching colour numbers and insert mode, and
 * keys queued on the host are consumed when open() runs the screen. The checks cover the screen
 * layout and the bytes saved: CR LF endings, trailing blanks trimmed, long lines wrapped at 60.
 * They also cover the row-18 questions asked when a text over 20 lines was cut or a save failed. A
 * text not saved stays in app.state across openings and replaces the file's content the next time
 * the same file is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/documents.h"
#include "machine/keys.h"
#include "support/frame_recorder.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::FrameRecorder;
using test::TestPc;

constexpr uint8_t kMain = 0x1E;          // 14 on 1
constexpr uint8_t kWindow = 0x70;        // 0 on 7
constexpr uint8_t kWindowHilite = 0x7F;  // 15 on 7
constexpr uint8_t kStatus = 0x4F;        // 15 on 4
constexpr std::string_view kProblem = "C:\\ZEPT\\PROBLEM.TMP";
constexpr std::string_view kProblemTitle = "Problem Information Report";

// Rows 24 and 25 are compared as whole 80-column rows.
const std::string kEscRow =
    "          Press 'ESC' to exit.                                                  ";
const std::string kNoteRow =
    "          NOTE: REPORT MUST BE ONE BLOCK OF TEXT WITH NO BLANK LINES            ";

std::string Lines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

// Sets the attribute bytes and the colour numbers to agree, and turns insert on so typing inserts
// and the frame shows [INS].
struct DocumentPc : TestPc {
  DocumentPc() {
    app.colors.ColorMain = kMain;
    app.colors.ColorWindow = kWindow;
    app.colors.ColorWindowHilite = kWindowHilite;
    app.colors.ColorStatus = kStatus;
    auto& n = app.cfg.colorNumber;
    n[colornum::kMainFore] = 14, n[colornum::kMainBack] = 1;
    n[colornum::kWindowFore] = 0, n[colornum::kWindowBack] = 7, n[colornum::kWindowHiliteFore] = 15;
    SetLockKeys(scr, {.insert = true});
  }
  // Runs the screen on the keys already queued. If the keys run out while the screen waits for
  // input, ScriptExhausted is thrown.
  void open(std::string_view file = kProblem, std::string_view title = kProblemTitle) {
    DocumentScreen(app, file, title);
  }
  void keys(std::string_view text) { host.type(text); }
};

TEST(DocumentScreen, TitleStatusRowsAndEditorWindow) {
  struct Case {
    std::string_view title;
    int column;
  };
  // Each title's column is (81 − length) / 2 in whole numbers: 26 characters give 27, 37 give 22,
  // 33 give 24.
  const Case cases[] = {{"Problem Information Report", 27},
                        {"Corrective Action Information Report", 22},
                        {"Application Recommendation Report", 24}};
  for (const Case& c : cases) {
    DocumentPc t;
    // Left waiting in the editor: the screen is the document screen.
    EXPECT_THROW(t.open("C:\\ZEPT\\CORRECT.TMP", c.title), ScriptExhausted);
    EXPECT_EQ(t.text(3, c.column, static_cast<int>(c.title.size())), c.title);
    EXPECT_EQ(t.attr(3, c.column), kWindow);
    EXPECT_EQ(t.text(3, 18, 1), "\xB3");
    EXPECT_EQ(t.text(3, 62, 1), "\xB3");
    EXPECT_EQ(t.text(2, 18, 45), "\xDA" + std::string(43, '\xC4') + "\xBF");
    EXPECT_EQ(t.attr(2, 18), kWindowHilite);
    EXPECT_EQ(t.row(24), kEscRow);
    EXPECT_EQ(t.row(25), kNoteRow);
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(t.attr(24, col), kStatus);
      EXPECT_EQ(t.attr(25, col), kStatus);
    }
    // The editor frame's top edge is on row 7, carrying the cursor position [1,1] and the insert
    // indicator.
    EXPECT_EQ(t.text(7, 9, 20), "\xDA\xC4\xC4\xC4\xC4\xC4[1,1]\xC4\xC4[INS]\xC4\xC4");
    EXPECT_EQ(t.attr(7, 16), 0x70) << "indicators in the window's foreground on the frame's background";
    EXPECT_EQ(t.attr(8, 10), kWindow);
    EXPECT_EQ(t.attr(1, 1), kMain);
  }
}

// The text written before opening must be back afterwards, so the screen is restored on leaving.
// The "\r" typed is Enter, and the two blanks after "Twice" are trimmed when saving.
TEST(DocumentScreen, TypedParagraphIsSavedAndTheMenuComesBack) {
  DocumentPc t;
  WriteAt(t.scr, "the main menu", 12, 30, 0x2A);
  const std::string before = ScreenDump(t.pc);
  t.keys("It crashes.\rTwice  ");
  t.host.press(keys::kEsc);
  t.open();
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), "It crashes.\r\nTwice\r\n");
  EXPECT_EQ(ScreenDump(t.pc), before);
  EXPECT_EQ(t.app.state.lineCount, 2);
}

// Esc, Ctrl-K followed by 'd', and Ctrl-K followed by Ctrl-D all save the same bytes.
TEST(DocumentScreen, EscAndCtrlKDBothSave) {
  const std::vector<std::vector<Key>> endings = {{keys::kEsc},
                                                 {keys::Ctrl('K'), keys::Char('d')},
                                                 {keys::Ctrl('K'), keys::Ctrl('D')}};
  for (const auto& ending : endings) {
    DocumentPc t;
    t.keys("done");
    for (Key k : ending) t.host.press(k);
    t.open("C:\\ZEPT\\APPLIC.TMP", "Application Recommendation Report");
    EXPECT_EQ(t.readFile("APPLIC.TMP"), "done\r\n");
  }
}

// Leaving a text that was only viewed still rewrites it: "short   " loses its blanks, and the 70
// x's become lines of 60 and 10.
TEST(DocumentScreen, ViewingRewritesTheFileTrimmedAndWrapped) {
  DocumentPc t;
  t.writeFile("PROBLEM.TMP", "short   \r\n" + std::string(70, 'x') + "\r\n");
  t.host.press(keys::kEsc);
  t.open();
  EXPECT_EQ(t.readFile("PROBLEM.TMP"),
            "short\r\n" + std::string(60, 'x') + "\r\n" + std::string(10, 'x') + "\r\n");
}

TEST(DocumentScreen, DownAddsAnEmptyLastLineThatIsSaved) {
  DocumentPc t;
  t.writeFile("PROBLEM.TMP", "a\r\nb\r\nc\r\n");
  for (int i = 0; i < 3; ++i) t.host.press(keys::kDown);
  t.host.press(keys::kEsc);
  t.open();
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), "a\r\nb\r\nc\r\n\r\n");
}

TEST(DocumentScreen, ABlankedLineIsStillALine) {
  DocumentPc t;
  t.writeFile("PROBLEM.TMP", "x\r\n");
  t.host.press(keys::kDel);
  t.host.press(keys::kEsc);
  t.open();
  // The line is blank but still counted.
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), "\r\n");
}

// Merely viewing a 25-line file leaves all 25 lines; the cut to 20 affects a save only after an
// edit.
TEST(DocumentScreen, AFileLongerThanTwentyLinesIsNotCutByViewing) {
  DocumentPc t;
  t.writeFile("PROBLEM.TMP", Lines(25));
  t.host.press(keys::kEsc);
  t.open();
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), Lines(25));
}

TEST(DocumentScreen, AnEditedCutTextIsSavedOnlyWhenTheTesterAgrees) {
  struct Case {
    std::string_view answers;  // to "Save only these?", then to "Go back to the text?"
    std::string expected;
    bool kept;
  };
  const Case cases[] = {{"y", "new line 1\r\n" + Lines(20).substr(8), false},
                        {"nn", Lines(25), true}};
  for (const Case& c : cases) {
    DocumentPc t;
    FrameRecorder frames(t);
    t.writeFile("PROBLEM.TMP", Lines(25));
    t.keys("new ");
    t.host.press(keys::kEsc);
    t.keys(c.answers);
    t.open();
    EXPECT_NE(frames.find("The file had more than 20 lines. Save only these? 'Y'es or 'N'o", 18),
              nullptr);
    EXPECT_EQ(t.readFile("PROBLEM.TMP"), c.expected) << c.answers;
    EXPECT_EQ(t.app.state.unsavedText, c.kept ? kProblem : "");
    EXPECT_EQ(t.app.state.unsavedTextCut, c.kept);
  }
}

// "Save only these?" answered N offers the way back, as a failed save does,
// and a text kept so is asked about again, never written without a yes.
TEST(DocumentScreen, NoToSavingACutTextLeadsBackToTheText) {
  // Row 8 from column 10 is where the editor window's first text line is searched for.
  DocumentPc t;
  FrameRecorder frames(t);
  t.writeFile("PROBLEM.TMP", Lines(25));
  t.keys("new ");
  t.host.press(keys::kEsc);
  t.keys("n");  // not only these
  t.keys("y");  // back to the text
  t.keys("more ");
  t.host.press(keys::kEsc);
  t.keys("nn");  // still not: kept
  t.open();
  EXPECT_NE(frames.find("Go back to the text? 'Y'es or 'N'o", 18), nullptr);
  EXPECT_NE(frames.find("more new line 1", 8, 10), nullptr) << "the text was there to edit again";
  EXPECT_NE(frames.find("Not saved: the text is kept until another text is opened.", 18), nullptr);
  EXPECT_EQ(frames.find("The text could not be saved in C:\\ZEPT\\PROBLEM.TMP.", 18), nullptr)
      << "nothing failed";
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), Lines(25));

  // Opened again and left untouched, the kept text is still newer than the file.
  FrameRecorder again(t);
  // The reopened screen shows the kept text rather than the file, so leaving it asks again, and
  // "y" writes the 20-line cut.
  t.host.press(keys::kEsc);
  t.keys("y");
  t.open();
  EXPECT_NE(again.find("The file had more than 20 lines. Save only these? 'Y'es or 'N'o", 18), nullptr);
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), "more new line 1\r\n" + Lines(20).substr(8));
  EXPECT_EQ(t.app.state.unsavedText, "");
}

TEST(DocumentScreen, AFailedSaveIsToldAndTheTextCanBeEditedAgain) {
  DocumentPc t;
  FrameRecorder frames(t);
  // Removing the directory makes every save of PROBLEM.TMP fail until it is created again.
  std::filesystem::remove_all(t.zept);
  t.keys("keep me");
  t.host.press(keys::kEsc);
  t.keys("y");  // go back to the text
  t.host.press(keys::kEnd);
  t.keys("!");
  t.host.press(keys::kEsc);
  t.keys("n");  // give up for now
  t.open();
  const test::Frame* notice = frames.find("The text could not be saved in C:\\ZEPT\\PROBLEM.TMP.", 18);
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(frames.find("Go back to the text? 'Y'es or 'N'o", 18), nullptr);
  EXPECT_NE(frames.find("keep me!", 8, 10), nullptr) << "the text was there to edit again";
  EXPECT_NE(frames.find("Not saved: the text is kept until another text is opened.", 18), nullptr);
  EXPECT_FALSE(std::filesystem::exists(t.zept));

  // Once the directory is back, the same text comes back and is saved.
  std::filesystem::create_directories(t.zept);
  t.host.press(keys::kEnd);
  t.keys(".");
  t.host.press(keys::kEsc);
  t.open();
  EXPECT_EQ(t.readFile("PROBLEM.TMP"), "keep me!.\r\n");
}

}  // namespace
}  // namespace travlex
