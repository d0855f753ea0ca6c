// F3: the tester form on the emulated screen, its windows and TESTER.DAT
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/tester_file.h"
#include "forms/forms.h"
#include "host/headless.h"
#include "screen/helpers.h"
#include "support/form_pc.h"
#include "support/frame_recorder.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;
using test::FormPc;
using test::FrameRecorder;

// Pads with blanks to the width, and also cuts a longer text down to it.
std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// TESTER.DAT from answers (padded to their widths, the rest blank) and a counter.
std::string testerDat(std::vector<std::string> answers, const std::string& counter = " 0 ") {
  // Extra answers are dropped and missing ones become empty, so every file has the same line
  // count. Every line ends in CR LF, and the counter line comes last.
  answers.resize(kTesterAnswerCount);
  std::string out;
  for (std::size_t i = 0; i < answers.size(); ++i) out += pad(answers[i], kTesterAnswerWidths[i]) + "\r\n";
  return out + counter + "\r\n";
}

// Answers by field number: T5 is answers[4].
std::vector<std::string> answersWith(std::initializer_list<std::pair<int, std::string>> set) {
  std::vector<std::string> answers(kTesterAnswerCount);
  // Field numbers start at 1; a field named twice keeps the later value.
  for (const auto& [field, value] : set) answers[static_cast<std::size_t>(field - 1)] = value;
  return answers;
}

// Status-line prompts indexed by field number minus one, T1 to T33, so promptOf(5) gives the
// call-at-home question.
const char* const kPrompts[] = {
    " Enter the Zept Tester's name.",
    " Enter the Zept Tester's home address.",
    " Enter the Zept Tester's City, State, and Zip.",
    " Enter the Zept Tester's home phone.",
    " Can we call you at home. Use 'X' or 'Y' for yes.",
    " Enter the Zept Tester's work phone.",
    " Can we call you at work. Use 'X' or 'Y' for yes.",
    " Enter the Zept Tester's FAX number.",
    " What type of computer do you have.",
    " Enter your computer's brand name.",
    " Enter the computer's BIOS maker.",
    " Enter the computer's BIOS date.",
    " Enter amount of system RAM in megabytes. (i.e. 640k = .64 / 2048 = 2)",
    " Enter the memory manager and version number that you used to test this app.",
    " What type of 'A' floppy drive.",
    " What type of 'B' floppy drive.",
    " Enter the computer's harddrive size in megabytes.",
    " Enter the maker of the harddrive and type of interface.",
    " What is the type of monitor you used for testing.",
    " Enter the maker of the monitor.",
    " Enter the maker of the monitor card.",
    " Enter the operating system and version.",
    " Enter the harddrive compression program and version, if used.",
    " Do you have a modem? Use 'X'.",
    " Enter the maker of the modem and normal baud rate.",
    " Do you have a Mouse? Use 'X'.",
    " Enter the maker of the mouse.",
    " Do you have a fax card? Use 'X'.",
    " Enter the maker of the fax card.",
    " Do you have a scanner? Use 'X'.",
    " Enter the maker of the Scanner.",
    " Do you have any other devices? Use 'X'.",
    " Enter a description of the additional card.",
};
std::string promptOf(int field) { return kPrompts[field - 1]; }

using namespace test::key_sequence;
// A run of n Tab keys, used to reach the field n steps along the Tab round from T1.
Keys tabs(int n) {
  Keys out;
  for (int i = 0; i < n; ++i) out.push_back(keys::kTab);
  return out;
}

// Tab from T1 visits these fields in turn (never a pop-up or a call question).
const int kTabRound[] = {1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 22, 23, 24, 26, 28, 30, 32, 1};
// A field's position in kTabRound is its number of Tabs. The first match is taken, so T1 needs
// none. A field that is not on the round records a test failure and returns no keys, which leaves
// the case at T1.
Keys tabsTo(int field) {
  for (int i = 0; i < static_cast<int>(std::size(kTabRound)); ++i) {
    if (kTabRound[i] == field) return tabs(i);
  }
  ADD_FAILURE() << "T" << field << " is not on the Tab round";
  return {};
}

// Keys are queued before run(), which reads them until the script runs out or the form is left.
void runKeys(FormPc& t, const Keys& ks) {
  for (Key k : ks) t.host.press(k);
}

TEST(TesterForm, FreshFormShowsLabelsCoprocessorTitleAndTheFirstField) {
  FormPc t;
  // run() returns false because the script is empty and the form is still waiting in T1.
  EXPECT_FALSE(t.run(TesterForm));
  const ColorRoles& c = t.app.colors;
  struct Label {
    int row, column;
    std::string text;
  };
  const Label labels[] = {
      {2, 2, "Name :"},          {4, 2, "Address :"},       {6, 2, "City, State, and Zip :"},
      {8, 2, "Home Phone :"},    {10, 2, "Work Phone :"},   {12, 2, "Fax Phone :"},
      {14, 2, "System Type :"},  {15, 2, "System Maker :"}, {17, 2, "System Bios :"},
      {18, 2, "System Date :"},  {19, 2, "Math coprocessor :"}, {20, 2, "System Memory Size : "},
      {21, 2, "System Memory Manager :"}, {2, 43, "Type Drive 'A' :"}, {3, 43, "Type Drive 'B' :"},
      {4, 43, "Harddrive Size : "}, {6, 43, "Monitor Type :"}, {7, 43, "Operating System :"},
      {8, 43, "File Compression :"}, {10, 43, "Modem : [ ] yes"}, {11, 43, "Mouse : [ ] yes"},
      {12, 43, "Fax : [ ] yes"},  {13, 43, "Scanner : [ ] yes"}, {14, 43, "Other : [ ] yes"},
  };
  for (const Label& l : labels) {
    EXPECT_EQ(t.text(l.row, l.column, static_cast<int>(l.text.size())), l.text) << l.row << "," << l.column;
    EXPECT_EQ(t.attr(l.row, l.column), c.ColorMain) << l.row << "," << l.column;
  }
  // The blank RAM and size answers cover the dots of their labels.
  EXPECT_EQ(t.text(20, 23, 7), "    meg");
  EXPECT_EQ(t.attr(20, 23), c.ColorMainHilite);
  EXPECT_EQ(t.text(4, 60, 8), "     meg");
  const char* const coprocessors[] = {"None", "8087", "80287", "80387"};
  // The expected name follows whatever CoprocessorType() reports on this machine, used as an index
  // into the four names.
  const std::string coprocessor = coprocessors[CoprocessorType()];
  EXPECT_EQ(t.text(19, 21, static_cast<int>(coprocessor.size())), coprocessor);
  EXPECT_EQ(t.attr(19, 21), c.ColorMainHilite);
  EXPECT_EQ(t.text(20, 47, 25), "Tester Information Report");
  EXPECT_EQ(t.attr(20, 47), c.ColorWindow);
  // These are the corners of the report title window, which spans rows 19 to 21 and columns 45 to
  // 74.
  EXPECT_EQ(CharAt(t.scr, 19, 45), 218);
  EXPECT_EQ(CharAt(t.scr, 21, 74), 217);
  // T1's empty field is forty fill characters in the window colour on row 3, where the cursor
  // waits.
  EXPECT_EQ(t.text(3, 2, 40), std::string(40, '\xB0'));
  EXPECT_EQ(t.attr(3, 2), c.ColorWindow);
  EXPECT_EQ(t.row(25), pad(kPrompts[0], 80));
  EXPECT_EQ(t.attr(25, 80), c.ColorStatus);
  EXPECT_EQ(t.cursorRow(), 3);
  EXPECT_EQ(t.cursorColumn(), 2);
}

TEST(TesterForm, StoredAnswersAreShownWithTheNamesOfTheirCodes) {
  FormPc t;
  // Answers are given by field number with a counter of 7. Codes such as 5 in T9 and 3 in T15 are
  // shown on the form by name, and the blanks in T16 and T19 are not written at all.
  t.writeFile("TESTER.DAT", testerDat(answersWith({{1, "Pat"}, {4, "(555)123-4567"}, {5, "Y"}, {9, "5"},
                                                   {13, "4"}, {15, "3"}, {16, " "}, {17, "120"}, {19, " "},
                                                   {22, "DOS 6.2"}, {24, "X"}, {26, " "}}),
                                      " 7 "));
  EXPECT_FALSE(t.run(TesterForm));
  const ColorRoles& c = t.app.colors;
  struct Shown {
    int row, column;
    std::string text;
    bool written;  // in the value colour, or nothing written there
  };
  const Shown shown[] = {
      {9, 2, "(555)123-4567", true}, {14, 16, "80386SX", true}, {20, 23, "4  ", true},
      {2, 60, "5.25 HD", true},      {3, 60, "       ", false}, {4, 60, "120 ", true},
      {6, 58, "         ", false},   {7, 62, "DOS 6.2   ", true}, {10, 52, "X", true},
      {11, 52, " ", true},
  };
  for (const Shown& s : shown) {
    EXPECT_EQ(t.text(s.row, s.column, static_cast<int>(s.text.size())), s.text) << s.row << "," << s.column;
    EXPECT_EQ(t.attr(s.row, s.column), s.written ? c.ColorMainHilite : c.ColorMain) << s.row << "," << s.column;
  }
  EXPECT_EQ(t.text(9, 51, 3), "   ") << "the call answer is not shown on the form";
  // The counter line " 7 " is read as the number 7.
  EXPECT_EQ(t.app.state.SubmissionCounter, 7);
}

struct Route {
  const char* what;
  Keys keys;
  int field;  // 0: the form was left
};

// Each route runs on a fresh machine. A route that leaves the form must have written TESTER.DAT; a
// form still open is identified by the prompt of the field it waits in.
void expectRoutes(const std::vector<Route>& routes) {
  for (const Route& r : routes) {
    FormPc t;
    runKeys(t, r.keys);
    const bool left = t.run(TesterForm);
    if (r.field == 0) {
      EXPECT_TRUE(left) << r.what;
      EXPECT_TRUE(t.exists("TESTER.DAT")) << r.what;
    } else {
      EXPECT_FALSE(left) << r.what;
      EXPECT_EQ(t.prompt(), promptOf(r.field)) << r.what;
    }
  }
}

TEST(TesterForm, TabGoesRoundTheFormPassingOverEveryPopUp) {
  std::vector<Route> routes;
  for (int i = 0; i < static_cast<int>(std::size(kTabRound)); ++i) {
    // i Tabs land on kTabRound[i], including the last entry, which brings the round back to T1
    // after 23 Tabs.
    routes.push_back({"Tab round", tabs(i), kTabRound[i]});
  }
  expectRoutes(routes);
}

TEST(TesterForm, ShiftTabGoesBackFieldByField) {
  std::vector<Route> routes;
  // Shift-Tab from each field of the round leads to the one before it.
  for (int i = 1; i < static_cast<int>(std::size(kTabRound)) - 1; ++i) {
    routes.push_back({"Shift-Tab", tabs(i) + kBack, kTabRound[i - 1]});
  }
  // Shift-Tab in T1 wraps round to T32, the last field on the round.
  routes.push_back({"Shift-Tab in T1", kBack, 32});
  expectRoutes(routes);
}

TEST(TesterForm, EnterOpensTheCallQuestionsPopUpsAndMakers) {
  const Keys atT4 = tabsTo(4), atT6 = tabsTo(6), atT17 = tabsTo(17), atT19 = tabsTo(19);
  // In the call questions T5 and T7, 'y' or 'X' goes on, 'N' is asked again, Esc returns to the
  // phone and Tab or Shift-Tab stays. A digit picks a choice only when it is listed, so '0' in T9
  // and '6' in T15 stay put. A blank device answer skips its maker. Enter in T32 or T33, or Esc in
  // a field or choice window, leaves the form.
  expectRoutes({
      {"T1 Enter", kEnter, 2},
      {"T4 Enter", atT4 + kEnter, 5},
      {"T5 Y Enter", atT4 + kEnter + typed("y") + kEnter, 6},
      {"T5 X Enter", atT4 + kEnter + typed("X") + kEnter, 6},
      {"T5 N is asked again", atT4 + kEnter + typed("N") + kEnter, 5},
      {"T5 Esc", atT4 + kEnter + kEsc, 4},
      {"T5 Tab", atT4 + kEnter + kTab, 5},
      {"T5 Shift-Tab", atT4 + kEnter + kBack, 5},
      {"T6 Enter", atT6 + kEnter, 7},
      {"T7 Enter", atT6 + kEnter + kEnter, 8},
      {"T7 Esc", atT6 + kEnter + kEsc, 6},
      {"T8 Enter", tabsTo(8) + kEnter, 9},
      {"T9 digit", tabsTo(9) + typed("5"), 10},
      {"T9 digit not listed", tabsTo(9) + typed("0"), 9},
      {"T9 Enter", tabsTo(9) + kEnter, 10},
      {"T15 digit", tabsTo(15) + typed("2"), 16},
      {"T15 digit past the list", tabsTo(15) + typed("6"), 15},
      {"T16 digit", tabsTo(16) + typed("5"), 17},
      {"T17 Enter", atT17 + kEnter, 18},
      {"T18 Enter", atT17 + kEnter + kEnter, 19},
      {"T18 Esc", atT17 + kEnter + kEsc, 17},
      {"T18 Tab", atT17 + kEnter + kTab, 18},
      {"T18 F1", atT17 + kEnter + Keys{keys::F(1), keys::kEsc}, 18},
      {"T19 Enter", atT19 + kEnter, 22},
      {"T19 monitor", atT19 + typed("6"), 20},
      {"T20 Enter", atT19 + typed("6") + kEnter, 21},
      {"T21 Enter", atT19 + typed("6") + kEnter + kEnter, 22},
      {"T20 Esc", atT19 + typed("6") + kEsc, 19},
      {"T21 Esc", atT19 + typed("6") + kEnter + kEsc, 19},
      {"T24 blank Enter", tabsTo(24) + kEnter, 26},
      {"T24 X Enter", tabsTo(24) + typed("x") + kEnter, 25},
      {"T24 X Tab", tabsTo(24) + typed("x") + kTab, 26},
      {"T25 Enter", tabsTo(24) + typed("x") + kEnter + kEnter, 26},
      {"T25 Esc", tabsTo(24) + typed("x") + kEnter + kEsc, 24},
      {"T26 X Enter", tabsTo(26) + typed("X") + kEnter, 27},
      {"T27 Enter", tabsTo(26) + typed("X") + kEnter + kEnter, 28},
      {"T28 X Enter", tabsTo(28) + typed("X") + kEnter, 29},
      {"T29 Esc", tabsTo(28) + typed("X") + kEnter + kEsc, 28},
      {"T30 X Enter", tabsTo(30) + typed("X") + kEnter, 31},
      {"T31 Enter", tabsTo(30) + typed("X") + kEnter + kEnter, 32},
      {"T32 blank Enter leaves", tabsTo(32) + kEnter, 0},
      {"T32 X Enter", tabsTo(32) + typed("X") + kEnter, 33},
      {"T33 Esc", tabsTo(32) + typed("X") + kEnter + kEsc, 32},
      {"T33 Enter leaves", tabsTo(32) + typed("X") + kEnter + kEnter, 0},
      {"Esc in a choice window leaves", tabsTo(19) + kEsc, 0},
      {"Esc in a field leaves", tabsTo(13) + kEsc, 0},
      {"a check letter other than X is asked again", tabsTo(24) + typed("Y") + kEnter, 24},
  });
}

TEST(TesterForm, TheCallQuestionIsASmallWindowBesideThePhone) {
  FormPc t;
  runKeys(t, tabsTo(4) + kEnter);
  EXPECT_FALSE(t.run(TesterForm));
  const ColorRoles& c = t.app.colors;
  // The call question sits in a small window with corners at (8,50) and (10,54); its one-place
  // answer is at (9,52), where the cursor waits.
  EXPECT_EQ(CharAt(t.scr, 8, 50), 218);
  EXPECT_EQ(CharAt(t.scr, 10, 54), 217);
  EXPECT_EQ(t.text(9, 52, 1), " ") << "a one-place answer shows its blank, not the fill";
  EXPECT_EQ(t.attr(9, 52), c.ColorWindow);
  EXPECT_EQ(t.cursorRow(), 9);
  EXPECT_EQ(t.cursorColumn(), 52);
}

// After help on a call question its answer stays on the form beside the
// phone, also once the question is closed.
TEST(TesterForm, TheCallAnswerIsLeftOnTheFormAfterHelp) {
  FormPc t;
  // 'y' is answered, help is opened and closed with F1 and Esc, and Enter then moves on to T6.
  runKeys(t, tabsTo(4) + kEnter + typed("y") + Keys{keys::F(1), keys::kEsc, keys::kEnter});
  EXPECT_FALSE(t.run(TesterForm));
  EXPECT_EQ(t.prompt(), promptOf(6));
  // The answer is shown upper-cased beside the phone in the value colour, and the cells the window
  // covered on row 8 show the label again.
  EXPECT_EQ(t.text(9, 52, 1), "Y");
  EXPECT_EQ(t.attr(9, 52), t.app.colors.ColorMainHilite);
  EXPECT_EQ(t.text(8, 43, 18), "File Compression :") << "the window is gone";
}

TEST(TesterForm, MakersAreAskedInAWindowOverRow13) {
  FormPc t;
  runKeys(t, tabsTo(17) + kEnter);
  EXPECT_FALSE(t.run(TesterForm));
  // The maker window spans rows 12 to 14 and columns 18 to 61, with its title in the top border
  // and a 40-wide field on row 13.
  EXPECT_EQ(t.text(12, 19, 32), "[ HD maker and type controller ]");
  EXPECT_EQ(CharAt(t.scr, 12, 18), 218);
  EXPECT_EQ(CharAt(t.scr, 14, 61), 217);
  EXPECT_EQ(t.text(13, 20, 40), std::string(40, '\xB0'));
  EXPECT_EQ(t.attr(13, 20), t.app.colors.ColorWindow);
  EXPECT_EQ(t.cursorRow(), 13);
  EXPECT_EQ(t.cursorColumn(), 20);
}

TEST(TesterForm, AChoiceWindowListsItsEntriesWithTheDigitsHilighted) {
  FormPc t;
  runKeys(t, tabsTo(9));
  EXPECT_FALSE(t.run(TesterForm));
  const ColorRoles& c = t.app.colors;
  const char* const entries[] = {"1 - 8086   ", "2 - 8088   ", "3 - 80286SX", "4 - 80286  ", "5 - 80386SX",
                                 "6 - 80386  ", "7 - 80486SX", "8 - 80486  ", "9 - 80586  "};
  // Nine entries sit on rows 13 to 21 from column 28; for each row the first two cells are checked
  // for the bar colour and the window highlight colour.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(t.text(13 + i, 28, 11), entries[i]) << i;
    EXPECT_EQ(t.attr(13 + i, 28), c.ColorBar) << i;
    EXPECT_EQ(t.attr(13 + i, 29), c.ColorWindowHilite) << i;
  }
  EXPECT_EQ(t.text(12, 27, 12), "[ CPU type ]");
  EXPECT_EQ(t.row(25), pad(kPrompts[8], 80));
}

// The drive names differ between a fresh choice and a later opening.
TEST(TesterForm, ChoiceNamesRightAfterAChoiceAndOnTheNextOpening) {
  struct Case {
    int field;
    std::string digit;
    int row, column;
    std::string chosen, reopened;
  };
  // The chosen name is written as the choice window spells it. Esc then leaves the form, and a
  // second run on the same machine shows the stored code in the form's own spelling, e.g. "5.25HD
  // " and then "5.25 HD".
  const Case cases[] = {
      {9, "5", 14, 16, "80386SX", "80386SX"},
      {15, "3", 2, 60, "5.25HD ", "5.25 HD"},
      {16, "4", 3, 60, "3.5 DD ", "3.5  DD"},
      {19, "3", 6, 58, "Hercules ", "Hercules"},
      {19, "1", 6, 58, "B&W      ", "B&W"},
  };
  for (const Case& c : cases) {
    FormPc t;
    runKeys(t, tabsTo(c.field) + typed(c.digit));
    EXPECT_FALSE(t.run(TesterForm));
    EXPECT_EQ(t.text(c.row, c.column, static_cast<int>(c.chosen.size())), c.chosen) << c.field;
    EXPECT_EQ(t.attr(c.row, c.column), t.app.colors.ColorMainHilite);

    FormPc again;
    // The monitor choice opens its maker first: one Esc back to the window, one out.
    runKeys(again, tabsTo(c.field) + typed(c.digit) + kEsc + (c.field == 19 ? kEsc : Keys{}));
    EXPECT_TRUE(again.run(TesterForm)) << c.field;
    EXPECT_FALSE(again.run(TesterForm));
    // One cell past the reopened name must be blank, so no tail of a longer fresh spelling such as
    // "B&W      " is left behind.
    EXPECT_EQ(again.text(c.row, c.column, static_cast<int>(c.reopened.size()) + 1), c.reopened + " ") << c.field;
  }
}

TEST(TesterForm, NamesAreStoredInProperCase) {
  FormPc t;
  // enter() types and presses Enter, while type() only types. The address is therefore still being
  // edited when Esc leaves, and it is stored all the same.
  t.enter("mary o'neil-SMITH");
  t.type("12 elm st.");
  t.press({keys::kEsc});
  EXPECT_TRUE(t.run(TesterForm));
  // Proper case raises the first letter of each word, also after an apostrophe or a hyphen, and
  // lowers the rest.
  EXPECT_EQ(t.readFile("TESTER.DAT"), testerDat({"Mary O'Neil-Smith", "12 Elm St."}));
}

TEST(TesterForm, TheRamFieldTakesDigitsAndTheDotButNoLetters) {
  FormPc t;
  // 'k' and the blank are refused, leaving ".64"; Tab then moves to T14 and Esc leaves.
  runKeys(t, tabsTo(13) + typed(".6k4 ") + kTab + kEsc);
  EXPECT_TRUE(t.run(TesterForm));
  // The masked fields passed on the way keep their fixed characters.
  const std::string phone = "(   )   -    ";
  EXPECT_EQ(t.readFile("TESTER.DAT"),
            testerDat(answersWith({{4, phone}, {6, phone}, {8, phone}, {12, "  -  -  "}, {13, ".64"}})));
}

TEST(TesterForm, EscInTheFirstFieldOfANewFormWritesBlanksAndTheCounter) {
  FormPc t;
  t.press({keys::kEsc});
  EXPECT_TRUE(t.run(TesterForm));
  std::string expected;
  // With no file, every answer is written as blanks to its width and the counter defaults to " 0
  // ".
  for (int width : kTesterAnswerWidths) expected += std::string(static_cast<std::size_t>(width), ' ') + "\r\n";
  EXPECT_EQ(t.readFile("TESTER.DAT"), expected + " 0 \r\n");
}

TEST(TesterForm, TheCounterHeldIsWrittenBack) {
  FormPc t;
  // A negative counter with a trailing blank is read and written back unchanged.
  t.writeFile("TESTER.DAT", testerDat({"Pat"}, "-12 "));
  t.press({keys::kEsc});
  EXPECT_TRUE(t.run(TesterForm));
  EXPECT_EQ(t.readFile("TESTER.DAT"), testerDat({"Pat"}, "-12 "));
}

TEST(TesterForm, AFullTourStoresEveryAnswerAsHeld) {
  FormPc t;
  // enter() answers a field and moves on. type() alone is used where a digit picks a choice, which
  // moves on by itself.
  t.enter("pat tester");
  t.enter("1 main st");
  t.enter("springfield, il 62701");
  t.enter("5551234567");      // home phone, then the call question
  t.enter("y");
  t.enter("5559876543");
  t.enter("x");
  t.enter("555111");          // part of a fax number
  t.type("6");                // 80386
  t.enter("Acme PC");
  t.enter("AMI");
  t.enter("010294");
  t.enter("4");
  t.enter("EMM386 4.45");
  t.type("5");                // 3.5 HD
  t.type("1");                // none
  t.enter("120");
  t.enter("conner ide");      // the hard drive maker is kept as typed
  t.type("6");                // VGA, then both monitor makers
  t.enter("NEC");
  t.enter("ATI");
  t.enter("ms-dos 6.2");
  t.enter("Stacker 3.1");
  t.enter("X");
  t.enter("hayes 2400");
  // A blank mouse answer skips the mouse maker, which is then written empty.
  t.enter(" ");
  t.enter("X");
  t.enter("intel satisfaxtion");
  t.press({keys::kTab});      // no scanner
  t.enter("X");
  t.enter("sound blaster");
  EXPECT_TRUE(t.run(TesterForm));
  // Phones fill their mask, "010294" becomes "01-02-94" and most typed words are proper-cased,
  // while the operating system is stored as "MS-DOS 6.2". Skipped makers are empty.
  EXPECT_EQ(t.readFile("TESTER.DAT"),
            testerDat({"Pat Tester", "1 Main St", "Springfield, Il 62701", "(555)123-4567", "Y", "(555)987-6543",
                       "X", "(555)111-    ", "6", "Acme PC", "AMI", "01-02-94", "4", "EMM386 4.45", "5", "1",
                       "120", "conner ide", "6", "NEC", "ATI", "MS-DOS 6.2", "Stacker 3.1", "X",
                       "Hayes 2400", " ", "", "X", "Intel Satisfaxtion", " ", "", "X", "Sound Blaster"}));
}

TEST(TesterForm, AFileThatCannotBeWrittenIsToldAndTheAnswersAreKept) {
  FormPc t;
  // A directory in place of TESTER.DAT makes the write fail.
  fs::create_directory(t.zept / "TESTER.DAT");
  {
    FrameRecorder frames(t);
    t.type("Pat");
    t.press({keys::kEsc});
    EXPECT_TRUE(t.run(TesterForm));
    // The failure notice is looked for on row 18 among the recorded frames.
    EXPECT_NE(frames.find("Unable to write C:\\ZEPT\\TESTER.DAT: the answers are kept.", 18), nullptr);
  }
  fs::remove(t.zept / "TESTER.DAT");
  // Once the path is free an older file is put there. The second run takes the counter 3 from that
  // file but keeps the held answer "Pat" over the stored name.
  t.writeFile("TESTER.DAT", testerDat({"Someone Older"}, " 3 "));
  t.press({keys::kEsc});
  EXPECT_TRUE(t.run(TesterForm));
  EXPECT_EQ(t.readFile("TESTER.DAT"), testerDat({"Pat"}, " 3 ")) << "the answers held win over the older file";
}

TEST(TesterForm, AnOddFileLoadsWithMissingLinesEmpty) {
  struct Case {
    const char* what;
    std::string stored;
    std::string written;
  };
  // A single line leaves every other answer empty, and LF-only endings are read. A 50-character
  // answer is cut to T1's width of 40. Dropping the last 5 bytes, " 0 " and CR LF, removes the
  // counter line, which is then written as " 0 ". NUL and 0xFF bytes are kept, and a counter that
  // is not a number is also written as " 0 ".
  const Case cases[] = {
      {"one line", "Pat\r\n", testerDat({"Pat"})},
      {"LF only", "Pat\nMain St\n", testerDat({"Pat", "Main St"})},
      {"too long", std::string(50, '7') + "\r\n", testerDat({std::string(40, '7')})},
      {"no counter", testerDat({"Pat"}).substr(0, testerDat({"Pat"}).size() - 5), testerDat({"Pat"})},
      {"odd bytes", std::string("P\0\xFF", 3) + "\r\n", testerDat({std::string("P\0\xFF", 3)})},
      {"a counter with words", testerDat({"Pat"}, "twelve"), testerDat({"Pat"})},
  };
  for (const Case& c : cases) {
    FormPc t;
    t.writeFile("TESTER.DAT", c.stored);
    t.press({keys::kEsc});
    EXPECT_TRUE(t.run(TesterForm)) << c.what;
    EXPECT_EQ(t.readFile("TESTER.DAT"), c.written) << c.what;
  }
}

TEST(TesterForm, F1ShowsEachFieldsHelpTopic) {
  FormPc t;
  FrameRecorder frames(t);
  runKeys(t, tabsTo(9) + Keys{keys::F(1), keys::kEsc});
  EXPECT_FALSE(t.run(TesterForm));
  // FrameRecorder keeps every frame drawn, so the help screen is found even though Esc closed it
  // before run() returned.
  EXPECT_TRUE(test::AnyFrameHolds(frames, "Zept Report Help"));
  EXPECT_FALSE(test::HelpFailed(frames));
  EXPECT_EQ(t.prompt(), promptOf(9)) << "the window stays";
}

// Help on every field of the form (pop-ups and call questions included):
// the topic is found and the same field is asked again.
TEST(TesterForm, EveryFieldHasItsHelpTopic) {
  std::vector<Route> routes;
  // The bound i + 1 < size skips the round's final entry, which is T1 again.
  for (int i = 0; i + 1 < static_cast<int>(std::size(kTabRound)); ++i) {
    routes.push_back({"on the Tab round", tabs(i), kTabRound[i]});
  }
  routes.push_back({"T5", tabsTo(4) + kEnter, 5});
  routes.push_back({"T7", tabsTo(6) + kEnter, 7});
  routes.push_back({"T18", tabsTo(17) + kEnter, 18});
  // Choice 1 in T19 opens the first monitor maker, T20, and Enter there opens T21.
  routes.push_back({"T20", tabsTo(19) + typed("1"), 20});
  routes.push_back({"T21", tabsTo(19) + typed("1") + kEnter, 21});
  // Each device check answered 'X' opens its maker, which is the next field number.
  for (int device : {24, 26, 28, 30, 32}) {
    routes.push_back({"maker", tabsTo(device) + typed("X") + kEnter, device + 1});
  }
  for (const Route& r : routes) {
    FormPc t;
    FrameRecorder frames(t);
    runKeys(t, r.keys + Keys{keys::F(1), keys::kEsc});
    EXPECT_FALSE(t.run(TesterForm)) << r.what;
    EXPECT_TRUE(test::AnyFrameHolds(frames, "Zept Report Help")) << "T" << r.field;
    EXPECT_FALSE(test::HelpFailed(frames)) << "T" << r.field;
    EXPECT_EQ(t.prompt(), promptOf(r.field)) << "T" << r.field;
  }
}

}  // namespace
}  // namespace travlex
