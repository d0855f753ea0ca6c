// F2: the program form on the emulated screen, its checks of the executable
// and PROGRAM.DAT byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "host/headless.h"
#include "support/form_pc.h"
#include "support/frame_recorder.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;
using test::FormPc;
using test::FrameRecorder;

// Resizes to exactly `width`, so text longer than the width is cut and shorter text is filled with
// blanks. For example, pad("Widget", 8) gives "Widget  ".
std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Width of each stored PROGRAM.DAT line, in line order, as the tests below expect. The application
// name takes 40, the path 70, the size 10, the date 8 and the time 5. The five check and frequency
// answers take 1 each, and the description takes 78.
const std::size_t kWidths[] = {40, 70, 10, 8, 5, 1, 1, 1, 1, 1, 78};

// PROGRAM.DAT from its lines, each CR LF.
std::string datOf(const std::vector<std::string>& lines) {
  // An empty list gives an empty string, not a lone CR LF.
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Eleven answers each padded to its width at opening.
std::string paddedDat(std::vector<std::string> lines) {
  // Resizing to 11 adds empty answers for missing lines and drops extra ones. Each line is then
  // cut or padded to its kWidths width. For example, paddedDat({}) is eleven lines of blanks, the
  // first 40 wide, and a 100-character first line keeps 40 of them.
  lines.resize(11);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = pad(lines[i], kWidths[i]);
  return datOf(lines);
}

// Status-line prompts for fields 1 to 12, compared whole against the screen by promptOf. The
// screen text must match character for character, spelling included.
const char* const kPrompts[] = {
    " Enter the application name.",
    " Enter the drive\\directory and path of the executable that cotains the bug.",
    " Enter the executable file name that contains the bug.",
    " Enter the executable file name size in bytes.                   F6 - DOS Shell",
    " Enter the executable file name creation date.                   F6 - DOS Shell",
    " Enter the executable file name creation time.                   F6 - DOS Shell",
    " Did you use the application without the AUTOEXEC.BAT file? Use 'X'.",
    " Did you use the application without the CONFIG.SYS file? Use 'X'.",
    " Did the bug occur in the Windows environment? Use 'X'.",
    " Did the bug occur in the OS/2 environment? Use 'X'.",
    " How often does the bug appear. Select hilighted letter.",
    " Provide a general description of the bug.",
};
// Field numbers are one-based, so field p reads kPrompts[p - 1].
std::string promptOf(int p) { return kPrompts[p - 1]; }

using namespace test::key_sequence;

// An executable on drive C: with a size and a local time stamp.
void putExecutable(FormPc& t, const std::string& hostPath, std::size_t size, int year = 1994, int month = 3,
                   int day = 5, int hour = 9, int minute = 5) {
  // The host path is relative to the emulated drive C: root and uses host separators. The file
  // holds `size` bytes of 'x' and is stamped in local time. The default stamp shows on the form as
  // "3 /5 /94" and "9 :5 ".
  const fs::path file = t.drive.path() / hostPath;
  test::WriteHostFile(file, std::string(size, 'x'));
  test::SetLocalStamp(file, year, month, day, hour, minute);
}

// Every test calls this before t.run, so the form meets these keys in order once it runs.
void runKeys(FormPc& t, const Keys& ks) {
  for (Key k : ks) t.host.press(k);
}

// Calling run with no keys returns false, meaning the form is still open; it waits on field 1.
TEST(ProgramForm, FreshFormShowsLabelsTitleAndTheFirstFieldBeingEdited) {
  FormPc t;
  EXPECT_FALSE(t.run(ProgramForm));
  const ColorRoles& c = t.app.colors;
  struct Label {
    int row;
    std::string text;
  };
  const Label labels[] = {
      {2, "Application Name :"},          {3, "File Name :"},
      {4, "Program Size :            bytes"}, {5, "File Creation Date :"},
      {6, "File Creation Time :"},        {7, "Tried Without AUTOEXEC.BAT : [ ] yes"},
      {8, "Tried Without CONFIG.SYS : [ ] yes"}, {9, "Occurs In Windows : [ ] yes"},
      {10, "Occurs In OS/2 : [ ] yes"},   {11, "Frequency Of Occurence :"},
      {13, "General Problem Description :"},
  };
  for (const Label& l : labels) {
    // Each label starts at column 2 of its row in the main colour.
    EXPECT_EQ(t.text(l.row, 2, static_cast<int>(l.text.size())), l.text) << l.row;
    EXPECT_EQ(t.attr(l.row, 2), c.ColorMain) << l.row;
  }
  // The empty check answers sit between the brackets in the value colour.
  EXPECT_EQ(t.attr(7, 32), c.ColorMainHilite);
  EXPECT_EQ(t.attr(10, 20), c.ColorMainHilite);
  EXPECT_EQ(t.text(20, 27, 26), "Program Information Report");
  EXPECT_EQ(t.attr(20, 27), c.ColorWindow);
  EXPECT_EQ(CharAt(t.scr, 19, 25), 218);
  EXPECT_EQ(CharAt(t.scr, 21, 55), 217);
  // Field 1 is a window of 40 fill bytes from column 21 to 60 (21 + 40 - 1), matching the
  // 40-character name width.
  EXPECT_EQ(t.text(2, 21, 40), std::string(40, '\xB0'));
  EXPECT_EQ(t.attr(2, 21), c.ColorWindow);
  EXPECT_EQ(t.attr(2, 60), c.ColorWindow);
  // The status line on row 25 carries field 1's prompt, blank-padded to the full 80 columns.
  EXPECT_EQ(t.row(25), pad(kPrompts[0], 80));
  EXPECT_EQ(t.attr(25, 1), c.ColorStatus);
  // The cursor starts at the first cell of field 1, with insert mode off.
  EXPECT_EQ(t.cursorRow(), 2);
  EXPECT_EQ(t.cursorColumn(), 21);
  EXPECT_FALSE(GetLockKeys(t.scr).insert);
  ASSERT_FALSE(t.pc.speaker.empty());
  EXPECT_EQ(t.pc.speaker.front(), SpeakerEvent::Click);
}

TEST(ProgramForm, StoredAnswersAreShownInPlaceWhenItOpens) {
  FormPc t;
  // The path line is stored padded to 70, while the name line is stored unpadded. Both must load
  // the same way.
  t.writeFile("PROGRAM.DAT", datOf({"Widget", pad("C:\\APPS\\EDIT.COM", 70), "12345     ", "3 /5 /94", "9 :5 ",
                                    "X", " ", "X", " ", "3", "Crashes on save"}));
  EXPECT_FALSE(t.run(ProgramForm));
  const uint8_t value = t.app.colors.ColorMainHilite;
  struct Shown {
    int row, column;
    std::string text;
  };
  // Frequency answer "3" is shown as its word, not its digit. The description is padded to 78 on
  // row 14.
  const Shown shown[] = {
      {3, 14, "C:\\APPS\\EDIT.COM   "}, {4, 17, "12345     "}, {5, 23, "3 /5 /94"}, {6, 23, "9 :5 "},
      {7, 32, "X"},  {8, 30, " "}, {9, 23, "X"}, {11, 27, "Occassionally"}, {14, 2, pad("Crashes on save", 78)},
  };
  for (const Shown& s : shown) {
    EXPECT_EQ(t.text(s.row, s.column, static_cast<int>(s.text.size())), s.text) << s.row;
    EXPECT_EQ(t.attr(s.row, s.column), value) << s.row;
  }
  EXPECT_EQ(t.text(2, 21, 6), "Widget");
  // "Widget" fills columns 21 to 26, so the cursor rests at 21 + 6 = 27.
  EXPECT_EQ(t.cursorColumn(), 27) << "the cursor waits after the last character";
}

// Where each way out of a field leads: the field asked when the keys run out.
TEST(ProgramForm, EveryFieldLeadsWhereItsKeysSay) {
  // Tab moves to field 2 and types a path that names the file placed by putExecutable, so leaving
  // field 2 succeeds.
  const Keys path = kTab + typed("C:\\APPS\\EDIT.COM");
  const Keys atP3 = path + kTab;
  const Keys atP4 = atP3 + kTab;
  // From field 4, three Tabs pass fields 4, 5 and 6 to reach field 7. atP11 adds four more Tabs.
  const Keys atP7 = atP4 + kTab + kTab + kTab;
  const Keys atP11 = atP7 + kTab + kTab + kTab + kTab;
  struct Case {
    const char* what;
    Keys keys;
    int field;
  };
  // Shift-Tab on field 1 wraps to 12, and Tab on 12 wraps to 1. An empty path stays on field 2. F1
  // on field 3 returns to field 2. On field 11 a listed digit moves on, while an unlisted one does
  // not.
  const Case cases[] = {
      {"nothing", {}, 1},
      {"P1 Tab", kTab, 2},
      {"P1 Enter", kEnter, 2},
      {"P1 Shift-Tab", kBack, 12},
      {"P1 Up", {keys::kUp}, 1},
      {"P1 F2", {keys::F(2)}, 1},
      {"P2 Shift-Tab", kTab + kBack, 1},
      {"P2 PgDn", kTab + Keys{keys::kPgDn}, 2},
      {"P2 empty Tab", kTab + kTab, 2},
      {"P2 Tab", atP3, 3},
      {"P2 Enter", path + kEnter, 3},
      {"P3 Tab", atP4, 4},
      {"P3 Enter", atP3 + kEnter, 4},
      {"P3 Shift-Tab", atP3 + kBack, 3},
      {"P3 Down", atP3 + Keys{keys::kDown}, 3},
      {"P3 F1", atP3 + Keys{keys::F(1), keys::kEsc}, 2},
      {"P4 Shift-Tab", atP4 + kBack, 2},
      {"P4 Tab", atP4 + kTab, 5},
      {"P5 Enter", atP4 + kTab + kEnter, 6},
      {"P5 Shift-Tab", atP4 + kTab + kBack, 4},
      {"P6 Tab", atP4 + kTab + kTab + kTab, 7},
      {"P6 Shift-Tab", atP4 + kTab + kTab + kBack, 5},
      {"P7 Shift-Tab", atP7 + kBack, 6},
      {"P8 Enter", atP7 + kTab + kEnter, 9},
      {"P9 Shift-Tab", atP7 + kTab + kTab + kBack, 8},
      {"P10 Enter", atP7 + kTab + kTab + kTab + kEnter, 11},
      {"P10 Shift-Tab", atP7 + kTab + kTab + kTab + kBack, 9},
      {"P11 Tab", atP11 + kTab, 12},
      {"P11 Enter", atP11 + kEnter, 12},
      {"P11 Shift-Tab", atP11 + kBack, 10},
      {"P11 digit", atP11 + typed("2"), 12},
      {"P11 digit not listed", atP11 + typed("5"), 11},
      {"P11 F1 keeps the window", atP11 + Keys{keys::F(1), keys::kEsc}, 11},
      {"P12 Tab", kBack + kTab, 1},
      {"P12 Shift-Tab", kBack + kBack, 11},
  };
  for (const Case& c : cases) {
    // A fresh form and drive for each case, so no answer or file carries over between cases.
    FormPc t;
    putExecutable(t, "APPS/EDIT.COM", 12345);
    runKeys(t, c.keys);
    // False here means the keys ran out with the form still open.
    EXPECT_FALSE(t.run(ProgramForm)) << c.what << ": the form was left";
    EXPECT_EQ(t.prompt(), promptOf(c.field)) << c.what;
  }
}

TEST(ProgramForm, FieldsAreEditedWhereTheyStand) {
  struct Case {
    Keys keys;
    int row, column;
  };
  // The empty path puts the cursor at column 5, the first cell inside the path window. On field 4
  // the found size "3" starts at column 17, so the cursor is at 18. Three Shift-Tabs from field 1
  // reach field 10, whose answer cell is column 20.
  const Case cases[] = {
      {kTab, 3, 5},  // the path, inside its window, after its last character
      {kTab + typed("C:\\A.COM") + kTab, 3, 14},
      {kTab + typed("C:\\A.COM") + kTab + kTab, 4, 18},  // after the size "3"
      {kBack, 14, 2},
      {kBack + kBack + kBack, 10, 20},
  };
  for (const Case& c : cases) {
    FormPc t;
    putExecutable(t, "A.COM", 3);
    runKeys(t, c.keys);
    EXPECT_FALSE(t.run(ProgramForm));
    EXPECT_EQ(t.cursorRow(), c.row) << t.prompt();
    EXPECT_EQ(t.cursorColumn(), c.column) << t.prompt();
  }
}

TEST(ProgramForm, ThePathIsEditedInAWindowInCapitalsWithoutBlanks) {
  FormPc t;
  // Typed in lower case and with a blank, to show both are changed as they are entered.
  runKeys(t, kTab + typed("c:\\my app"));
  EXPECT_FALSE(t.run(ProgramForm));
  const ColorRoles& c = t.app.colors;
  EXPECT_EQ(t.text(2, 4, 28), "[ Drive\\directory and path ]") << "the title sits on the top frame";
  EXPECT_EQ(CharAt(t.scr, 2, 3), 218);
  EXPECT_EQ(CharAt(t.scr, 4, 76), 217);
  // The whole width counts: blanks, not fill, after the typed text.
  EXPECT_EQ(t.text(3, 5, 70), pad("C:\\MYAPP", 70));
  EXPECT_EQ(t.attr(3, 5), c.ColorWindow);
  EXPECT_EQ(t.cursorColumn(), 13);
}

// The executable the path names: its size, file name, date and time.
TEST(ProgramForm, TheNamedExecutableFillsSizeNameDateAndTime) {
  // hostFile is where the file sits under drive C:. typedPath is what is typed into field 2, in
  // any case. The last four strings are what fields 3 to 6 then show.
  struct Case {
    std::string hostFile, typedPath;
    std::size_t size;
    int year, month, day, hour, minute;
    std::string sizeShown, name, date, time;
  };
  // The name shows as 8 base characters, a dot and the rest, so "A.B.C" splits at its first dot
  // and "VERYLONGNAME.TEXT" becomes "VERYLONG.TEX". The size is left-aligned in 10 places. Date
  // and time fields pad single digits with a trailing blank and keep two year digits, so
  // 2026-10-01 gives "10/1 /26".
  const Case cases[] = {
      {"APPS/EDIT.COM", "C:\\APPS\\EDIT.COM", 12345, 1994, 3, 5, 9, 5, "12345     ", "EDIT    .COM", "3 /5 /94",
       "9 :5 "},
      {"BIN/MAKEFILE", "c:\\bin\\makefile", 7, 1999, 12, 12, 10, 30, "7         ", "MAKEFILE.   ", "12/12/99",
       "10:30"},
      {"TMP/A.B.C", "C:\\TMP\\A.B.C", 0, 2005, 1, 31, 0, 0, "0         ", "A       .B.C", "1 /31/05", "0 :0 "},
      {"LONG/VERYLONGNAME.TEXT", "C:\\LONG\\VERYLONGNAME.TEXT", 1234567, 2026, 10, 1, 23, 59, "1234567   ",
       "VERYLONG.TEX", "10/1 /26", "23:59"},
  };
  for (const Case& c : cases) {
    FormPc t;
    putExecutable(t, c.hostFile, c.size, c.year, c.month, c.day, c.hour, c.minute);
    runKeys(t, kTab + typed(c.typedPath) + kEnter);
    EXPECT_FALSE(t.run(ProgramForm));
    // Enter on a valid path moves on to field 3.
    EXPECT_EQ(t.prompt(), promptOf(3)) << c.typedPath;
    EXPECT_EQ(t.text(3, 14, 12), c.name) << c.typedPath;
    EXPECT_EQ(t.text(4, 17, 10), c.sizeShown) << c.typedPath;
    EXPECT_EQ(t.text(5, 23, 8), c.date) << c.typedPath;
    EXPECT_EQ(t.text(6, 23, 5), c.time) << c.typedPath;
    // The file name line was cleared beyond the name.
    EXPECT_EQ(t.text(3, 26, 48), std::string(48, ' ')) << c.typedPath;
  }
}

TEST(ProgramForm, APathThatNamesNoUsableFileIsToldAndAskedAgain) {
  struct Case {
    std::string typedPath;
    std::string message;
  };
  // A missing file, an empty path and a directory all give the first message. A bare name without
  // drive or directory gives the second, even though files named EDIT.COM exist on drive C:.
  const Case cases[] = {
      {"C:\\APPS\\NOPE.EXE", "ERROR: Invalid filename."},
      {"", "ERROR: Invalid filename."},
      {"C:\\APPS", "ERROR: Invalid filename."},  // a directory is no executable
      {"EDIT.COM", "ERROR: Invalid drive\\path or filename."},
  };
  for (const Case& c : cases) {
    FormPc t;
    putExecutable(t, "APPS/EDIT.COM", 12345);
    putExecutable(t, "ZEPT/EDIT.COM", 42);
    FrameRecorder frames(t);
    runKeys(t, kTab + typed(c.typedPath) + kTab);
    EXPECT_FALSE(t.run(ProgramForm));
    // The message is gone by the end of run, so the recorded frames are searched for row 18.
    const test::Frame* told = frames.find(c.message, 18);
    ASSERT_NE(told, nullptr) << c.typedPath;
    const int column = FrameRecorder::column(*told, c.message, 18);
    // The message is centred: for the 24-character "ERROR: Invalid filename." the column is 40 -
    // 12 = 28.
    EXPECT_EQ(column, 40 - static_cast<int>(c.message.size()) / 2) << c.typedPath;
    EXPECT_EQ(FrameRecorder::attr(*told, 18, column), t.app.colors.ColorWindow);
    EXPECT_EQ(t.prompt(), promptOf(2)) << c.typedPath << ": back to the path";
    EXPECT_EQ(t.row(18).find("ERROR"), std::string::npos) << "the message is gone";
  }
}

TEST(ProgramForm, EscInTheFirstFieldOfANewFormWritesBlankAnswers) {
  FormPc t;
  t.press({keys::kEsc});
  // True means the form was left. A new form with no answers stores eleven blank lines at their
  // full widths.
  EXPECT_TRUE(t.run(ProgramForm));
  EXPECT_EQ(t.readFile("PROGRAM.DAT"), paddedDat({}));
}

TEST(ProgramForm, PassingThroughEmptyMaskedFieldsStoresTheirFixedCharacters) {
  FormPc t;
  // Backwards from the description down to the date, then out.
  runKeys(t, kBack + kBack + kBack + kBack + kBack + kBack + kBack + kBack + kTab + kEsc);
  EXPECT_TRUE(t.run(ProgramForm));
  const std::string dat = t.readFile("PROGRAM.DAT");
  // An empty date or time keeps its mask's fixed slashes and colons as its stored answer.
  EXPECT_EQ(dat, paddedDat({"", "", "", "  /  /  ", "  :  "}));
}

TEST(ProgramForm, AFullTourStoresEveryAnswerAsHeld) {
  FormPc t;
  putExecutable(t, "APPS/EDIT.COM", 12345);
  t.enter("Widget Pro");
  t.enter("c:\\apps\\edit.com");
  // Fields 3 to 6 keep what the path lookup filled in.
  t.press({keys::kEnter, keys::kEnter, keys::kTab, keys::kTab});  // name, size, date, time as found
  t.enter("x");
  t.press({keys::kEnter});
  t.type("X");
  t.press({keys::kTab, keys::kEnter});
  t.type("3");
  t.enter("Crashes on save");
  EXPECT_TRUE(t.run(ProgramForm));
  // On this first save the path is stored as typed, without padding, and the size found from the
  // file is 8 wide. The lower-case "x" is stored as "X", and the frequency is stored as its digit.
  EXPECT_EQ(t.readFile("PROGRAM.DAT"),
            datOf({pad("Widget Pro", 40), "C:\\APPS\\EDIT.COM", "12345   ", "3 /5 /94", "9 :5 ", "X", " ", "X",
                   " ", "3", pad("Crashes on save", 78)}));
  // Opened again: the frequency keeps its name, the answers their places.
  t.press({keys::kEsc});
  EXPECT_TRUE(t.run(ProgramForm));
  // Opening the saved file and leaving again pads the path to 70 and the size to 10, while the
  // other answers stay as they were.
  EXPECT_EQ(t.readFile("PROGRAM.DAT"),
            datOf({pad("Widget Pro", 40), pad("C:\\APPS\\EDIT.COM", 70), "12345     ", "3 /5 /94", "9 :5 ", "X",
                   " ", "X", " ", "3", pad("Crashes on save", 78)}));
}

TEST(ProgramForm, ACheckAnswerOtherThanXIsAskedAgainWhateverKeyFollows) {
  FormPc t;
  // To P7 backwards, then "A" with Esc: asked again, so Esc does not leave.
  runKeys(t, kBack + kBack + kBack + kBack + kBack + kBack + typed("A") + kEsc);
  EXPECT_FALSE(t.run(ProgramForm));
  EXPECT_EQ(t.prompt(), promptOf(7));
  EXPECT_EQ(t.text(7, 32, 1), "A") << "the letter stays until it is overtyped";
  // Esc did not leave the form, so nothing was written.
  EXPECT_FALSE(t.exists("PROGRAM.DAT"));
}

TEST(ProgramForm, LeavingBringsBackTheScreenFromBeforeTheForm) {
  FormPc t;
  WriteAt(t.scr, "the menu", 5, 30, 0x1E);
  // Snapshot taken before the form draws anything, to compare once it is left.
  const std::string before = ScreenDump(t.pc);
  t.press({keys::kTab});
  // "C:\\NONE" names no file, so Tab brings back field 2 before Esc leaves.
  t.type("C:\\NONE");
  t.press({keys::kTab, keys::kEsc});
  EXPECT_TRUE(t.run(ProgramForm));
  EXPECT_EQ(ScreenDump(t.pc), before);
  EXPECT_EQ(t.attr(5, 30), 0x1E);
}

// F6 in the fields about the executable: the shell, then the same field (the
// file name goes back to the path).
TEST(ProgramForm, F6OpensTheShellAndComesBackToItsField) {
  // F6 on field 3 comes back to field 2, as the file-name cases show. The other fields come back
  // to themselves.
  const Keys atP2 = kTab, atP3 = kTab + typed("C:\\A.COM") + kTab;
  struct Case {
    Keys keys;
    int field, after;
  };
  const Case cases[] = {
      {atP2, 2, 2}, {atP3, 3, 2}, {atP3 + kTab, 4, 4}, {atP3 + kTab + kTab, 5, 5}, {atP3 + kTab + kTab + kTab, 6, 6},
  };
  for (const Case& c : cases) {
    FormPc t;
    putExecutable(t, "A.COM", 3);
    runKeys(t, c.keys + Keys{keys::F(6)});
    EXPECT_FALSE(t.run(ProgramForm));
    // Exactly one shell was started for the single F6.
    EXPECT_EQ(t.host.started.size(), 1u) << "P" << c.field;
    EXPECT_EQ(t.prompt(), promptOf(c.after)) << "P" << c.field;
    EXPECT_EQ(t.text(13, 2, 29), "General Problem Description :") << "the form is back";
    EXPECT_EQ(t.text(20, 27, 26), "Program Information Report");
  }
}

// The size field is as wide as its answer: ten places as stored, eight once
// taken from the file.
TEST(ProgramForm, TheSizeFieldIsAsWideAsItsAnswer) {
  struct Case {
    Keys keys;
    std::string line3;
  };
  // Nine Shift-Tabs from field 1 reach field 4, the size, on a new form with nothing stored.
  const Keys backToSize = kBack + kBack + kBack + kBack + kBack + kBack + kBack + kBack + kBack;
  const Case cases[] = {
      {backToSize + typed("123456789012") + kEsc, "1234567890"},
      {kTab + typed("C:\\APPS\\EDIT.COM") + kTab + kTab + typed("6789") + kEsc, "12345678"},
  };
  for (const Case& c : cases) {
    FormPc t;
    putExecutable(t, "APPS/EDIT.COM", 12345);
    runKeys(t, c.keys);
    EXPECT_TRUE(t.run(ProgramForm));
    const std::string dat = t.readFile("PROGRAM.DAT");
    // Start of the third line: past the first CR LF, then past the second.
    const std::size_t line3 = dat.find("\r\n", dat.find("\r\n") + 2) + 2;
    // The size line must end exactly at the field's width, with no further padding.
    EXPECT_EQ(dat.substr(line3, c.line3.size() + 2), c.line3 + "\r\n");
  }
}

TEST(ProgramForm, AfterTheShellLeavingStillBringsBackTheScreenFromBeforeTheForm) {
  FormPc t;
  WriteAt(t.scr, "the menu", 5, 30, 0x1E);
  const std::string before = ScreenDump(t.pc);
  // Eight Shift-Tabs reach the date, field 5, where F6 starts the shell before Esc leaves.
  runKeys(t, kBack + kBack + kBack + kBack + kBack + kBack + kBack + kBack + Keys{keys::F(6)} + kEsc);
  EXPECT_TRUE(t.run(ProgramForm));
  EXPECT_EQ(t.host.started.size(), 1u);
  EXPECT_EQ(ScreenDump(t.pc), before);
}

TEST(ProgramForm, F6OutsideTheExecutableFieldsDoesNothing) {
  FormPc t;
  // F6 on field 1 starts nothing and stays on field 1.
  t.press({keys::F(6)});
  EXPECT_FALSE(t.run(ProgramForm));
  EXPECT_TRUE(t.host.started.empty());
  EXPECT_EQ(t.prompt(), promptOf(1));
}

TEST(ProgramForm, F1ShowsTheFieldsHelpTopicAndReturns) {
  FormPc t;
  FrameRecorder frames(t);
  t.press({keys::F(1), keys::kEsc});
  EXPECT_FALSE(t.run(ProgramForm));
  EXPECT_TRUE(test::AnyFrameHolds(frames, "Zept Report Help"));
  EXPECT_EQ(t.prompt(), promptOf(1));
  // HelpFailed checks that the topic was found and not reported missing.
  EXPECT_FALSE(test::HelpFailed(frames)) << "every topic is in the shipped file";
}

TEST(ProgramForm, AFileThatCannotBeWrittenIsToldAndTheAnswersAreKept) {
  FormPc t;
  // A directory in PROGRAM.DAT's place makes the write fail.
  fs::create_directory(t.zept / "PROGRAM.DAT");
  {
    // Scoped so that this recorder stops with the first run.
    FrameRecorder frames(t);
    t.type("Acme");
    t.press({keys::kEsc});
    // The form is still left and the write failure is shown on row 18, but the answers stay in the
    // same FormPc.
    EXPECT_TRUE(t.run(ProgramForm));
    EXPECT_NE(frames.find("Unable to write C:\\ZEPT\\PROGRAM.DAT: the answers are kept.", 18), nullptr);
  }
  fs::remove(t.zept / "PROGRAM.DAT");
  t.press({keys::kEsc});
  EXPECT_TRUE(t.run(ProgramForm));
  // Once the directory is gone, a second Esc writes the kept answer "Acme" with blank padding.
  EXPECT_EQ(t.readFile("PROGRAM.DAT"), paddedDat({"Acme"}));
}

// Whatever the stored file holds, the form opens and writes eleven lines of
// the right widths.
TEST(ProgramForm, AnOddFileLoadsWithMissingLinesEmpty) {
  struct Case {
    const char* what;
    std::string stored;
    std::vector<std::string> kept;
  };
  // LF-only and CR-only endings split lines like CR LF, and a last line without an end still
  // counts. Lines beyond 11 are dropped, and a long line is cut to its width (100 'a' keeps 40). A
  // Ctrl-Z at the end is dropped, while one inside a line is kept with the line. A NUL and a high
  // byte are kept as stored.
  const Case cases[] = {
      {"short", "Widget\r\n", {"Widget"}},
      {"no line end", "Widget", {"Widget"}},
      {"LF only", "Widget\nC:\\A.EXE\n99\n", {"Widget", "C:\\A.EXE", "99"}},
      {"CR only", "Widget\rC:\\A.EXE\r", {"Widget", "C:\\A.EXE"}},
      {"too long", std::string(100, 'a') + "\r\n", {std::string(40, 'a')}},
      {"more lines", datOf(std::vector<std::string>(15, "z")), std::vector<std::string>(11, "z")},
      {"empty", "", {}},
      {"final Ctrl-Z is the end mark", "One\r\nTwo\r\n\x1A", {"One", "Two"}},
      {"inner Ctrl-Z is kept", "One\r\n\x1AKept\r\n", {"One", "\x1AKept"}},
      {"odd bytes", std::string("N\0L\xFF", 4) + "\r\n", {std::string("N\0L\xFF", 4)}},
  };
  for (const Case& c : cases) {
    FormPc t;
    t.writeFile("PROGRAM.DAT", c.stored);
    t.press({keys::kEsc});
    EXPECT_TRUE(t.run(ProgramForm)) << c.what;
    EXPECT_EQ(t.readFile("PROGRAM.DAT"), paddedDat(c.kept)) << c.what;
  }
}

// Help on every field: the topic is found; every field but the file name
// is asked again (the file name goes back to the path).
TEST(ProgramForm, EveryFieldHasItsHelpTopic) {
  const Keys atP3 = kTab + typed("C:\\APPS\\EDIT.COM") + kTab;
  struct Case {
    Keys keys;
    int field, after;
  };
  std::vector<Case> cases = {{{}, 1, 1}, {kTab, 2, 2}, {atP3, 3, 2}};
  Keys at = atP3 + kTab;
  // Each added Tab moves one field on, so the cases for fields 4 to 12 are built one after
  // another.
  for (int field = 4; field <= 12; ++field, at = at + kTab) cases.push_back({at, field, field});
  for (const Case& c : cases) {
    FormPc t;
    putExecutable(t, "APPS/EDIT.COM", 12345);
    FrameRecorder frames(t);
    runKeys(t, c.keys + Keys{keys::F(1), keys::kEsc});
    EXPECT_FALSE(t.run(ProgramForm)) << "P" << c.field;
    EXPECT_TRUE(test::AnyFrameHolds(frames, "Zept Report Help")) << "P" << c.field;
    EXPECT_FALSE(test::HelpFailed(frames)) << "P" << c.field;
    EXPECT_EQ(t.prompt(), promptOf(c.after)) << "P" << c.field;
  }
}

}  // namespace
}  // namespace travlex
