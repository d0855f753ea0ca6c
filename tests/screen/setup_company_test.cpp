// "\SETCOMPANY": the four company lines edited on the main frame and written
// in place into TRAVLEX.EXE.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/config.h"
#include "config/setup.h"
#include "machine/keys.h"
#include "support/frame_recorder.h"
#include "support/setup_pc.h"

namespace travlex {
namespace {

namespace fs = std::filesystem;
using test::FrameRecorder;
using test::SetupPc;

// Drives the company setup on a headless PC. It checks the four 40-column fields, how each key
// moves between them, the two yes/no questions, and the 160-byte block written into the
// executable. Keys are queued with typeLines and answer before run; a false result means the run
// stopped inside the editor, a true one that it finished. Text is read at one-based rows 10 to 13
// from column 26, while the cursor reports zero-based positions. Saved lines are padded to 40 with
// spaces and read back trimmed.
const char* const kLabels[] = {"Software company name :", "Software address      :", "Software address      :",
                               "Software phone        :"};
const char* const kPrompts[] = {" Enter new software company name.", " Enter new software company street address.",
                                " Enter new software company city, state, and zip information.",
                                " Enter new software company phone."};

// Pads or cuts the text to width. 40 is one field, so four padded lines make the 160-byte block.
std::string padded(std::string text, std::size_t width = 40) {
  text.resize(width, ' ');
  return text;
}

// The unused cells of the field being edited show this 0xB0 fill, while the other fields show
// spaces.
const std::string kFill(40, '\xB0');

// Types one text per field, each ended with Enter.
void typeLines(SetupPc& t, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Enter ends each text and moves on, so n lines fill n fields from the current one.
    t.host.type(line);
    t.host.press(keys::kEnter);
  }
}

void answer(SetupPc& t, const std::string& answers) {
  // Each character becomes one key, so "yy" answers both questions.
  for (char c : answers) t.host.press(keys::Char(static_cast<uint8_t>(c)));
}

TEST(CompanySetup, FreshExecutableShowsFourEmptyFieldsAndEditsTheName) {
  SetupPc t;
  EXPECT_FALSE(t.run(CompanySetup));
  const ColorRoles& c = t.app.colors;
  for (int i = 0; i < 4; ++i) {
    const int row = 10 + i;
    EXPECT_EQ(t.text(row, 2, 23), kLabels[i]) << row;
    EXPECT_EQ(t.attr(row, 2), c.ColorMain) << row;
    EXPECT_EQ(t.attr(row, 24), c.ColorMain) << row;
    // Only the name field, being edited, shows the fill in the window colour. The other three are
    // blank in main hilite, and column 66, just past each field, is back in main.
    EXPECT_EQ(t.text(row, 26, 40), i == 0 ? kFill : std::string(40, ' ')) << row;
    EXPECT_EQ(t.attr(row, 26), i == 0 ? c.ColorWindow : c.ColorMainHilite) << row;
    EXPECT_EQ(t.attr(row, 65), i == 0 ? c.ColorWindow : c.ColorMainHilite) << row;
    EXPECT_EQ(t.attr(row, 66), c.ColorMain) << row;
  }
  EXPECT_EQ(t.row(25), padded(kPrompts[0], 80));
  EXPECT_EQ(t.attr(25, 1), c.ColorStatus);
  EXPECT_EQ(t.attr(25, 80), c.ColorStatus);
  // The cursor is zero-based, so row 9, column 25 is one-based row 10, column 26, where the name
  // field starts.
  EXPECT_EQ(t.pc.cursorRow(), 9);
  EXPECT_EQ(t.pc.cursorColumn(), 25);
  EXPECT_TRUE(t.pc.cursorVisible());
}

// Which field each way of leaving a field leads to: the field being edited
// when the keys run out, told by the cursor row and the status prompt.
TEST(CompanySetup, EachExitKeyLeadsToItsField) {
  struct Case {
    std::vector<Key> keys;
    int field;  // 0 name .. 3 phone
  };
  const Key tab = keys::kTab, back = keys::kShiftTab, enter = keys::kEnter;
  // Tab and Enter go forward and Shift-Tab goes back, both wrapping between phone and name. Up,
  // Down, F1 and PgDn leave the field unchanged; for example Shift-Tab then PgDn stays on phone.
  const std::vector<Case> cases = {
      {{}, 0},
      {{tab}, 1},
      {{enter}, 1},
      {{back}, 3},
      {{tab, tab}, 2},
      {{enter, enter, enter}, 3},
      {{tab, tab, tab, tab}, 0},
      {{tab, back}, 0},
      {{tab, tab, back}, 1},
      {{tab, tab, tab, back}, 2},
      {{keys::kUp}, 0},
      {{tab, keys::kDown}, 1},
      {{tab, tab, keys::F(1)}, 2},
      {{back, keys::kPgDn}, 3},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SetupPc t;
    for (const Key& k : cases[n].keys) t.host.press(k);
    EXPECT_FALSE(t.run(CompanySetup)) << "case " << n;
    EXPECT_EQ(t.pc.cursorRow(), 9 + cases[n].field) << "case " << n;
    // The status prompt follows the field, so row 25 confirms what the cursor row says.
    EXPECT_EQ(t.row(25), padded(kPrompts[cases[n].field], 80)) << "case " << n;
  }
}

TEST(CompanySetup, SavedLinesChangeOnlyTheCompanyBytesOfTheBuiltExecutable) {
  SetupPc t(test::BuiltExecutable());
  FrameRecorder frames(t);
  // The fourth Enter finishes the phone field and brings up Is this correct. "yy" answers that and
  // then Save this entry.
  typeLines(t, {"Acme Test Labs", "12 Main Street", "Springfield, IL 62701", "555-0100"});
  answer(t, "yy");
  ASSERT_TRUE(t.run(CompanySetup));

  const std::string block = padded("Acme Test Labs") + padded("12 Main Street") + padded("Springfield, IL 62701") +
                            padded("555-0100");
  const int32_t position = t.app.cfg.companyPosition;
  EXPECT_EQ(t.field(position, 160), block);
  EXPECT_EQ(t.installed().size(), t.exe.size());
  // No byte outside the 160 bytes from the one-based position may differ.
  for (std::size_t at : t.changedOffsets()) {
    EXPECT_GE(at, static_cast<std::size_t>(position - 1));
    EXPECT_LT(at, static_cast<std::size_t>(position - 1 + 160));
  }
  EXPECT_FALSE(t.changedOffsets().empty());
  // The permissions are kept and the directory holds one entry, so no temporary file is left.
  EXPECT_EQ(fs::status(t.zept / "TRAVLEX.EXE").permissions(), fs::perms(0755));
  EXPECT_EQ(std::distance(fs::directory_iterator(t.zept), fs::directory_iterator{}), 1) << "no temporary left";

  // Both questions at row 18, centred, in the window colours.
  const test::Frame* correct = frames.find("Is this correct? 'Y'es or 'N'o", 18, 25);
  ASSERT_NE(correct, nullptr);
  EXPECT_EQ(FrameRecorder::attr(*correct, 18, 25), t.app.colors.ColorWindow);
  EXPECT_EQ(FrameRecorder::attr(*correct, 18, 24), t.app.colors.ColorWindowHilite);
  // Columns 23 to 56 of row 17 hold the box's top edge: a corner, 32 lines and a corner.
  EXPECT_EQ(FrameRecorder::row(*correct, 17).substr(22, 34), "\xDA" + std::string(32, '\xC4') + "\xBF");
  // The edited texts stand in the hilite colour behind the question.
  EXPECT_EQ(FrameRecorder::row(*correct, 13).substr(25, 40), padded("555-0100"));
  EXPECT_EQ(FrameRecorder::attr(*correct, 13, 26), t.app.colors.ColorMainHilite);
  EXPECT_NE(frames.find("Save this entry? 'Y'es or 'N'o", 18, 25), nullptr);
  EXPECT_TRUE(t.clearedWhiteOnBlack());

  // The next start reads the lines back, trimmed.
  ConfigFields next = t.app.cfg;
  // Reads the file the way start-up does and splits the block into trimmed lines.
  ReadConfiguration(t.scr, next);
  SplitCompanyBlock(next);
  EXPECT_EQ(next.companyLines[0], "Acme Test Labs");
  EXPECT_EQ(next.companyLines[2], "Springfield, IL 62701");
  EXPECT_EQ(next.companyLines[3], "555-0100");
}

TEST(CompanySetup, EscInAnyFieldLeavesWithoutWriting) {
  for (int field = 0; field < 4; ++field) {
    SetupPc t;
    // Fills the fields before the target so that Esc lands with text typed into field number
    // field.
    for (int i = 0; i < field; ++i) typeLines(t, {"changed " + std::to_string(i)});
    t.host.type("typed");
    t.host.press(keys::kEsc);
    ASSERT_TRUE(t.run(CompanySetup)) << field;
    EXPECT_EQ(t.installed(), t.exe) << field;
    EXPECT_TRUE(t.clearedWhiteOnBlack()) << field;
  }
}

TEST(CompanySetup, NoToIsThisCorrectGoesBackToTheNameWithTheTextsKept) {
  {
    SetupPc t;
    // The third line is empty, so Enter leaves that field blank.
    typeLines(t, {"Acme", "Main St", "", "555"});
    answer(t, "n");
    EXPECT_FALSE(t.run(CompanySetup));
    EXPECT_EQ(t.pc.cursorRow(), 9);
    // After n, editing returns to the name with the cursor after Acme, at 25 plus its 4 letters.
    // The fill follows the text.
    EXPECT_EQ(t.pc.cursorColumn(), 25 + 4) << "after the text";
    EXPECT_EQ(t.text(10, 26, 40), "Acme" + kFill.substr(4));
    EXPECT_EQ(t.text(11, 26, 40), padded("Main St"));
    EXPECT_EQ(t.text(13, 26, 40), padded("555"));
  }
  SetupPc t;
  typeLines(t, {"Acme", "Main St", "", "555"});
  answer(t, "n");
  // " Labs" is appended at that cursor, giving Acme Labs. The empty lines keep fields two and
  // four, and the third field now gets Springfield.
  typeLines(t, {" Labs", "", "Springfield", ""});
  answer(t, "yy");
  ASSERT_TRUE(t.run(CompanySetup));
  EXPECT_EQ(t.field(t.app.cfg.companyPosition, 160),
            padded("Acme Labs") + padded("Main St") + padded("Springfield") + padded("555"));
}

TEST(CompanySetup, NoToSaveThisEntryLeavesTheExecutableAsItWas) {
  SetupPc t;
  typeLines(t, {"Acme", "", "", ""});
  answer(t, "yn");
  ASSERT_TRUE(t.run(CompanySetup));
  EXPECT_EQ(t.installed(), t.exe);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
}

TEST(CompanySetup, StoredLinesAreShownAndAShortenedLineIsStoredPadded) {
  const std::string stored =
      padded("Acme Test Labs Incorporated") + padded("12 Main Street") + padded("Springfield") + padded("555-0100");
  SetupPc t;
  t.store(t.app.cfg.companyPosition, stored);
  // Thirteen Backspaces remove Incorporated and the blank before it, taking 27 characters down to
  // 14: Acme Test Labs.
  for (int i = 0; i < 13; ++i) t.host.press(keys::kBackspace);
  EXPECT_FALSE(t.run(CompanySetup)) << "the screen as the keys run out";
  EXPECT_EQ(t.text(10, 26, 40), "Acme Test Labs" + kFill.substr(14));
  EXPECT_EQ(t.text(11, 26, 40), padded("12 Main Street"));
  EXPECT_EQ(t.text(12, 26, 40), padded("Springfield"));
  EXPECT_EQ(t.text(13, 26, 40), padded("555-0100"));

  SetupPc again;
  again.store(again.app.cfg.companyPosition, stored);
  for (int i = 0; i < 13; ++i) again.host.press(keys::kBackspace);
  // Enter keeps each field as shown. The shortened name is stored padded with spaces to 40, with
  // no leftover text.
  typeLines(again, {"", "", "", ""});
  answer(again, "YY");
  ASSERT_TRUE(again.run(CompanySetup));
  EXPECT_EQ(again.field(again.app.cfg.companyPosition, 160),
            padded("Acme Test Labs") + padded("12 Main Street") + padded("Springfield") + padded("555-0100"));
}

TEST(CompanySetup, ReadOnlyExecutableIsLeftAsItWasAndTheScreenSaysSo) {
  SetupPc t;
  fs::permissions(t.zept / "TRAVLEX.EXE", fs::perms(0555));
  FrameRecorder frames(t);
  typeLines(t, {"Acme", "", "", ""});
  answer(t, "yy");
  ASSERT_TRUE(t.run(CompanySetup));
  EXPECT_EQ(t.installed(), t.exe);
  const std::string notice = "Unable to write C:\\ZEPT\\TRAVLEX.EXE: nothing was saved.";
  const test::Frame* shown = frames.find(notice, 18);
  ASSERT_NE(shown, nullptr);
  // Finds the notice's column on row 18 and checks that its first cell is in the window colour.
  EXPECT_EQ(FrameRecorder::attr(*shown, 18, FrameRecorder::column(*shown, notice, 18)), t.app.colors.ColorWindow);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
  EXPECT_EQ(t.host.pendingKeys(), 0u);
}

TEST(CompanySetup, MissingExecutableShowsTheBlockStartUpReadAndWritesNothing) {
  SetupPc t;
  fs::remove(t.zept / "TRAVLEX.EXE");
  // With no executable to read, the fields are filled from CompanyBlock as start-up left it.
  t.app.cfg.CompanyBlock = padded("Read At Start-up") + padded("") + padded("") + padded("1-800");
  FrameRecorder frames(t);
  t.host.press(keys::kEsc);
  ASSERT_TRUE(t.run(CompanySetup));
  ASSERT_FALSE(frames.frames.empty());
  // The first frame drawn shows the name with the fill after its 16 characters, and the phone
  // padded with spaces.
  EXPECT_EQ(FrameRecorder::row(frames.frames.front(), 10).substr(25, 40), "Read At Start-up" + kFill.substr(16));
  EXPECT_EQ(FrameRecorder::row(frames.frames.front(), 13).substr(25, 40), padded("1-800"));

  SetupPc saving;
  fs::remove(saving.zept / "TRAVLEX.EXE");
  FrameRecorder told(saving);
  typeLines(saving, {"Acme", "", "", ""});
  answer(saving, "yy");
  ASSERT_TRUE(saving.run(CompanySetup));
  // A failed save does not create the file.
  EXPECT_FALSE(saving.exists("TRAVLEX.EXE"));
  EXPECT_NE(told.find("Unable to write C:\\ZEPT\\TRAVLEX.EXE: nothing was saved.", 18), nullptr);
}

}  // namespace
}  // namespace travlex
