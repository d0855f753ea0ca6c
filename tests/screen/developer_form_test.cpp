// F8: the developer's questions asked one by one on the main frame, the
// answers kept in DEV.DAT.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/config.h"
#include "forms/forms.h"
#include "machine/keys.h"
#include "support/frame_recorder.h"
#include "support/setup_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;
using test::FrameRecorder;

// Resizing pads with blanks or cuts to `width`: padded("ab", 4) gives "ab  ". Questions are
// compared at 40 columns and answers at 60 columns.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Right-aligns the count in five columns, the same layout as the "   99" written straight into
// DevLineCount in the last test. For example, 3 becomes "    3".
std::string countText(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::string(5 - digits.size(), ' ') + digits;
}

// Lines ended by CR LF, as the file holds them.
std::string crlf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

// The file after a form: `answers` first, then empty lines up to 20.
std::string devFile(std::vector<std::string> lines) {
  // The resize adds empty strings, and each one is written as a bare CR LF. So devFile({"a"}) is
  // "a\r\n" followed by 19 "\r\n". Lines past the twentieth are dropped.
  lines.resize(20);
  return crlf(lines);
}

// kStatus is the whole 80-column status row expected on row 25. kFill is the 60 fill bytes shown
// in the empty part of an answer field on row 10.
const std::string kStatus = " Developer specific information required. Use TAB and SHIFT TAB for next field. ";
const std::string kFill(60, '\xB0');

// An installation whose executable holds these questions.
struct DevPc : test::SetupPc {
  // Each question goes into its InstructionLine at 40 columns, the width of the question row.
  // DevLineCount holds the count as five-column text, and the heading's "of N" follows that count.
  explicit DevPc(const std::vector<std::string>& questions) {
    for (std::size_t i = 0; i < questions.size(); ++i) app.cfg.InstructionLine[i].text = padded(questions[i], 40);
    app.cfg.DevLineCount = countText(questions.size());
  }
  // Returns whether the form was left. False means the scripted keys ran out while a question was
  // still being asked.
  bool run() { return SetupPc::run(DeveloperForm); }
  // The question being asked, told by the heading.
  std::string heading() const { return text(7, 2, 40); }
  std::string dev() const { return readFile("DEV.DAT"); }
};

// Builds "Question number 1?" through "Question number n?".
std::vector<std::string> questions(int n) {
  std::vector<std::string> q;
  for (int i = 1; i <= n; ++i) q.push_back("Question number " + std::to_string(i) + "?");
  return q;
}

// This is the 40 columns from row 7, column 2, as heading() reads them. For example, headingOf(2,
// 5) is "Special developer entry  2 of 5" padded to 40.
std::string headingOf(int c, int n) {
  return padded("Special developer entry  " + std::to_string(c) + " of " + std::to_string(n), 40);
}

// The heading "Special developer entry  2 of 5" has 31 characters, so it is highlighted on columns
// 2 to 32, with a ColorMain blank on each side. The answer field is row 10, columns 2 to 61, 60
// wide, with the cursor at its start.
TEST(DeveloperForm, SecondQuestionStandsAtItsPlacesInItsColours) {
  DevPc t(questions(5));
  t.host.press(keys::kTab);
  ASSERT_FALSE(t.run());
  const ColorRoles& c = t.app.colors;

  EXPECT_EQ(t.text(7, 1, 33), " Special developer entry  2 of 5 ");
  EXPECT_EQ(t.attr(7, 1), c.ColorMain);
  for (int col = 2; col <= 32; ++col) EXPECT_EQ(t.attr(7, col), c.ColorMainHilite) << col;
  EXPECT_EQ(t.attr(7, 33), c.ColorMain);

  EXPECT_EQ(t.text(9, 1, 42), " " + padded("Question number 2?", 40) + " ");
  for (int col = 2; col <= 41; ++col) EXPECT_EQ(t.attr(9, col), c.ColorMain) << col;

  EXPECT_EQ(t.text(10, 1, 62), " " + kFill + " ");
  EXPECT_EQ(t.attr(10, 1), c.ColorMain);
  for (int col = 2; col <= 61; ++col) EXPECT_EQ(t.attr(10, col), c.ColorWindow) << col;
  EXPECT_EQ(t.attr(10, 62), c.ColorMain);
  // The cursor position is reported zero-based, while text() and attr() count from 1, hence the
  // +1.
  EXPECT_EQ(t.pc.cursorRow() + 1, 10);
  EXPECT_EQ(t.pc.cursorColumn() + 1, 2);
  EXPECT_TRUE(t.pc.cursorVisible());

  EXPECT_EQ(t.row(25), kStatus);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(t.attr(25, col), c.ColorStatus) << col;

  for (int r : {2, 8, 11, 24}) EXPECT_EQ(t.row(r), std::string(80, ' ')) << r;
}

// Nine Tabs reach "10 of 12" (33 characters, columns 2 to 34), and Shift Tab returns to "9 of 12"
// (32 characters, columns 2 to 33). Column 34 must fall back to ColorMain and its text to a blank.
TEST(DeveloperForm, ShorterHeadingLeavesNothingOfALongerOne) {
  DevPc t(questions(12));
  for (int i = 0; i < 9; ++i) t.host.press(keys::kTab);
  t.host.press(keys::kShiftTab);
  ASSERT_FALSE(t.run());
  EXPECT_EQ(t.text(7, 1, 40), " " + padded("Special developer entry  9 of 12", 39));
  EXPECT_EQ(t.attr(7, 33), t.app.colors.ColorMainHilite);
  EXPECT_EQ(t.attr(7, 34), t.app.colors.ColorMain);
  EXPECT_EQ(t.text(9, 2, 40), padded("Question number 9?", 40));
}

// Where each way out of a question leads with three questions: the question
// asked when the keys run out, or the form left.
TEST(DeveloperForm, ExitKeysMoveBetweenQuestionsAndWrap) {
  // Tab past the third question wraps to the first, and Shift Tab from the first wraps to the
  // third. Enter advances but leaves the form from the last question. Esc leaves from any
  // question. Up, Down, PgDn, F2 and F10 stay on the current question.
  struct Case {
    std::vector<Key> keys;
    int question;  // 0: the form was left
  };
  const Key tab = keys::kTab, back = keys::kShiftTab, enter = keys::kEnter;
  const std::vector<Case> cases = {
      {{}, 1},
      {{tab}, 2},
      {{tab, tab}, 3},
      {{tab, tab, tab}, 1},
      {{back}, 3},
      {{back, back}, 2},
      {{tab, back}, 1},
      {{enter}, 2},
      {{enter, enter}, 3},
      {{enter, enter, enter}, 0},
      {{tab, tab, enter}, 0},
      {{back, enter}, 0},
      {{keys::kEsc}, 0},
      {{tab, keys::kEsc}, 0},
      {{tab, keys::kUp}, 2},
      {{tab, keys::kDown}, 2},
      {{keys::kPgDn}, 1},
      {{back, keys::F(2)}, 3},
      {{tab, keys::F(10)}, 2},
  };
  // Each case gets a fresh installation. DEV.DAT appears only when the form was left, so moving
  // between questions writes nothing.
  for (std::size_t n = 0; n < cases.size(); ++n) {
    DevPc t(questions(3));
    for (const Key& k : cases[n].keys) t.host.press(k);
    const bool left = t.run();
    EXPECT_EQ(left, cases[n].question == 0) << "case " << n;
    if (cases[n].question == 0) {
      EXPECT_TRUE(t.exists("DEV.DAT")) << "case " << n;
      continue;
    }
    EXPECT_EQ(t.heading(), headingOf(cases[n].question, 3)) << "case " << n;
    EXPECT_EQ(t.text(9, 2, 40), padded("Question number " + std::to_string(cases[n].question) + "?", 40))
        << "case " << n;
    EXPECT_FALSE(t.exists("DEV.DAT")) << "case " << n;
  }
}

// Lower case typed is stored in capitals, each line padded to 60. The question passed with a bare
// Enter is stored as 60 blanks. After the final Enter, the last answer stays on screen in
// ColorMainHilite across columns 2 to 61.
TEST(DeveloperForm, AnswersAreStoredInCapitalsPaddedTo60) {
  DevPc t(questions(3));
  t.host.type("acme laser 4, lpt1");
  t.host.press(keys::kEnter);
  t.host.press(keys::kEnter);
  t.host.type("x");
  t.host.press(keys::kEnter);
  ASSERT_TRUE(t.run());
  EXPECT_EQ(t.dev(), devFile({padded("ACME LASER 4, LPT1", 60), std::string(60, ' '), padded("X", 60)}));
  EXPECT_EQ(t.text(10, 2, 60), padded("X", 60));
  EXPECT_EQ(t.attr(10, 2), t.app.colors.ColorMainHilite);
  EXPECT_EQ(t.attr(10, 61), t.app.colors.ColorMainHilite);
}

// With no DEV.DAT beforehand, Esc stores only answer 1 as 60 blanks. The directory must then hold
// exactly two entries, so no temporary file is left beside DEV.DAT.
TEST(DeveloperForm, EscOnTheFirstQuestionOfANewFileWritesOneBlankAnswer) {
  DevPc t(questions(2));
  t.host.press(keys::kEsc);
  ASSERT_TRUE(t.run());
  EXPECT_EQ(t.dev(), devFile({std::string(60, ' ')}));
  EXPECT_EQ(std::distance(fs::directory_iterator(t.zept), fs::directory_iterator{}), 2) << "no temporary left";
}

TEST(DeveloperForm, EarlierAnswersAreShownAndUnvisitedLinesKeptAsRead) {
  std::vector<std::string> earlier;
  for (int i = 1; i <= 20; ++i) earlier.push_back("answer " + std::to_string(i));
  earlier[4] = std::string(70, 'L');  // longer than an answer
  earlier[6] = "";
  DevPc t(questions(2));
  t.writeFile("DEV.DAT", crlf(earlier));
  t.host.press(keys::kTab);
  t.host.type("b");
  EXPECT_FALSE(t.run());
  // The earlier answer, cursor after it; typed letters in capitals, the
  // earlier ones as they were.
  EXPECT_EQ(t.text(10, 2, 60), "answer 2B" + kFill.substr(9));
  // The field starts at column 2, and "answer 2B" puts nine characters before the cursor.
  EXPECT_EQ(t.pc.cursorColumn() + 1, 2 + 9);

  DevPc again(questions(2));
  again.writeFile("DEV.DAT", crlf(earlier));
  again.host.press(keys::kTab);
  again.host.type("b");
  again.host.press(keys::kEsc);
  ASSERT_TRUE(again.run());
  std::vector<std::string> expected = earlier;
  expected[0] = padded("answer 1", 60);
  expected[1] = padded("answer 2B", 60);
  EXPECT_EQ(again.dev(), crlf(expected));
}

// Whatever DEV.DAT holds, the form opens on it and writes 20 CR LF lines.
TEST(DeveloperForm, OddFilesLoadWithMissingLinesEmpty) {
  // The cases cover an empty file, a file with no line ending, LF-only and CR-only endings, and a
  // trailing 0x1A dropped while one followed by text is kept. They also cover NUL and high bytes
  // kept as data, and 25 lines cut to 20. Only answer 1 is padded, because only one question is
  // asked.
  struct Case {
    std::string bytes;
    std::string first;                // answer 1 as shown
    std::vector<std::string> stored;  // lines 2.. as written
  };
  std::string many;
  for (int i = 1; i <= 25; ++i) many += "line " + std::to_string(i) + "\r\n";
  const std::vector<Case> cases = {
      {"", "", {}},
      {"one", "one", {}},
      {"one\ntwo\nthree\n", "one", {"two", "three"}},
      {"one\rtwo\r", "one", {"two"}},
      {"one\r\ntwo\r\n\x1A", "one", {"two"}},
      {"one\r\n\x1A" "kept\r\n", "one", {"\x1A" "kept"}},
      {std::string("n\0l\r\nbin\xFF\x01\r\n", 10), std::string("n\0l", 3), {"bin\xFF\x01"}},
      {many, "line 1", {"line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "line 9",
                        "line 10", "line 11", "line 12", "line 13", "line 14", "line 15", "line 16", "line 17",
                        "line 18", "line 19", "line 20"}},
  };
  // The binary case is built with an explicit length of 10 so the NUL is kept. That length also
  // drops the literal's last CR LF, so "bin\xFF\x01" ends without a line ending.
  for (std::size_t n = 0; n < cases.size(); ++n) {
    DevPc t(questions(1));
    t.writeFile("DEV.DAT", cases[n].bytes);
    t.host.press(keys::kEsc);
    ASSERT_TRUE(t.run()) << "case " << n;
    std::vector<std::string> expected{padded(cases[n].first, 60)};
    expected.insert(expected.end(), cases[n].stored.begin(), cases[n].stored.end());
    EXPECT_EQ(t.dev(), devFile(expected)) << "case " << n;
  }
}

// F1 on question 2 opens the help topic titled on row 5 at column 10. Esc returns to the same
// question with its field ready for typing.
TEST(DeveloperForm, F1ShowsTheQuestionsTopicAndComesBackToIt) {
  DevPc t(questions(3));
  t.writeFile("TRAVLEX.HLP", test::ReadHostFile(TRAVLEX_SOURCE_DIR "/data/TRAVLEX.HLP"));
  t.host.press(keys::kTab);
  t.host.press(keys::F(1));
  ASSERT_FALSE(t.run());
  EXPECT_EQ(t.text(5, 10, 20), "DEVELOPER QUESTION 2");

  DevPc back(questions(3));
  back.writeFile("TRAVLEX.HLP", test::ReadHostFile(TRAVLEX_SOURCE_DIR "/data/TRAVLEX.HLP"));
  back.host.press(keys::kTab);
  back.host.press(keys::F(1));
  back.host.press(keys::kEsc);
  back.host.type("after help");
  ASSERT_FALSE(back.run());
  EXPECT_EQ(back.heading(), headingOf(2, 3));
  EXPECT_EQ(back.text(10, 2, 60), "AFTER HELP" + kFill.substr(10));
}

// With DEV.DAT read-only, the write fails, the file keeps its old bytes, and the message appears
// on row 18 in ColorWindow. Because the same installation is run again, its kept answers feed the
// next opening: "old answer" plus the typed "FIRST".
TEST(DeveloperForm, FailedWriteIsToldAndTheAnswersWaitForTheNextOpening) {
  DevPc t(questions(2));
  t.writeFile("DEV.DAT", devFile({"old answer"}));
  fs::permissions(t.zept / "DEV.DAT", fs::perms(0444));
  FrameRecorder frames(t);
  t.host.type("first");
  t.host.press(keys::kTab);
  t.host.type("second");
  t.host.press(keys::kEnter);
  ASSERT_TRUE(t.run());
  EXPECT_EQ(t.dev(), devFile({"old answer"}));
  const std::string message = "Unable to write C:\\ZEPT\\DEV.DAT: the answers are kept until it can be.";
  const test::Frame* told = frames.find(message, 18);
  ASSERT_NE(told, nullptr);
  // column() finds where the message starts on row 18, so its colour is checked on the message
  // itself rather than on a fixed column.
  EXPECT_EQ(FrameRecorder::attr(*told, 18, FrameRecorder::column(*told, message, 18)), t.app.colors.ColorWindow);

  // Writable again: the next opening starts from the kept answers.
  fs::permissions(t.zept / "DEV.DAT", fs::perms(0644));
  t.host.press(keys::kTab);
  t.host.type("!");
  t.host.press(keys::kEsc);
  ASSERT_TRUE(t.run());
  EXPECT_EQ(t.dev(), devFile({padded("old answerFIRST", 60),
                              padded("SECOND!", 60)}));

  // Once written, the file is what the form reads.
  t.writeFile("DEV.DAT", devFile({"edited by hand"}));
  // After a successful write, the kept answers are no longer used, and the hand-edited file is
  // what the form shows.
  t.host.press(keys::kEsc);
  ASSERT_TRUE(t.run());
  EXPECT_EQ(t.dev(), devFile({padded("edited by hand", 60)}));
}

// A directory in DEV.DAT's place cannot be read. The failure is reported, run() returns true with
// no key pressed, and the directory is not replaced.
TEST(DeveloperForm, UnreadableFileIsToldAndLeftAlone) {
  DevPc t(questions(2));
  fs::create_directory(t.zept / "DEV.DAT");
  FrameRecorder frames(t);
  ASSERT_TRUE(t.run());
  EXPECT_NE(frames.find("Unable to read C:\\ZEPT\\DEV.DAT.", 18), nullptr);
  EXPECT_TRUE(fs::is_directory(t.zept / "DEV.DAT"));
}

// A count of 99 above twenty questions: Shift Tab from question 1 wraps to question 20, while the
// heading still shows "of 99".
TEST(DeveloperForm, CountAboveTwentyAsksTwentyQuestions) {
  DevPc t(questions(20));
  t.app.cfg.DevLineCount = "   99";
  t.host.press(keys::kShiftTab);
  ASSERT_FALSE(t.run());
  EXPECT_EQ(t.heading(), padded("Special developer entry  20 of 99", 40));
  EXPECT_EQ(t.text(9, 2, 40), padded("Question number 20?", 40));
}

}  // namespace
}  // namespace travlex
