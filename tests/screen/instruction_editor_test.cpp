// "\SETDEVELOPER": the 20 instruction lines picked from a list, edited, and
// written into TRAVLEX.EXE with their count.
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
using test::SetupPc;

std::string padded(std::string text, std::size_t width = 40) {
  text.resize(width, ' ');
  return text;
}

using Keys = std::vector<Key>;

// One key per character; the cast hands keys::Char a value from 0 to 255 whether char is signed or
// not.
Keys typed(std::string_view text) {
  Keys k;
  for (char c : text) k.push_back(keys::Char(static_cast<uint8_t>(c)));
  return k;
}

// Down to entry `line` in the list, Enter, then "E" for the edit.
Keys edit(int line) {
  // The highlight starts on entry 1, so edit(1) presses no Down and edit(9) presses eight.
  Keys k(static_cast<std::size_t>(line - 1), keys::kDown);
  k.push_back(keys::kEnter);
  k.push_back(keys::Char('e'));
  return k;
}

// Takes the left script by value and appends the right one, so scripts chain in reading order, as
// in edit(2) + typed("!").
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Esc leaves the list for the "'Q'uit or 'E'nter line." question, "q" reaches the save question
// and "y" answers it.
const Keys kQuitSaving = Keys{keys::kEsc} + typed("qy");

// An installation whose executable holds these lines ("" blank, the rest
// left as delivered).
struct EditorPc : SetupPc {
  explicit EditorPc(const std::vector<std::string>& lines = {}, std::string image = test::SmallExecutable())
      : SetupPc(std::move(image)) {
    // Only the first lines.size() entries are overwritten, each padded to the 40-byte field at its
    // position; entries beyond them keep the image's own bytes.
    for (std::size_t i = 0; i < lines.size(); ++i) store(app.cfg.InstructionLine[i].position, padded(lines[i]));
  }
  // Every key is queued before the editor starts; the tests expect false when the keys run out
  // with a screen still waiting, and true once the editor is left through the save question.
  bool run(const Keys& script) {
    for (const Key& k : script) host.press(k);
    return SetupPc::run(InstructionEditor);
  }
  // n is 1-based, so line(1) reads InstructionLine[0].
  std::string line(int n) const {
    return field(app.cfg.InstructionLine[static_cast<std::size_t>(n - 1)].position, 40);
  }
  // The count field is five bytes, right-aligned as in "    3"; it still reads "NoDev" when saving
  // leaves it alone.
  std::string count() const { return field(app.cfg.devLineCountPosition, 5); }
};

std::vector<std::string> numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

// Expectations name only their leading lines; resize fills the rest of the 20 with "", which
// padded turns into 40 blanks.
std::vector<std::string> twenty(std::vector<std::string> lines) {
  lines.resize(20);
  return lines;
}

TEST(InstructionEditor, UnconfiguredExecutableListsTwentyBlankLines) {
  EditorPc t;
  // With no keys, the list is still waiting for input when the script runs out, hence false.
  ASSERT_FALSE(t.run({}));
  const ColorRoles& c = t.app.colors;
  // Frame around rows 5-18, columns 17-62; the scroll bar on its right edge.
  EXPECT_EQ(t.text(4, 16, 48), "\xDA" + std::string(46, '\xC4') + "\xBF");
  EXPECT_EQ(t.text(19, 16, 1), "\xC0");
  EXPECT_EQ(t.attr(4, 16), c.ColorWindow);
  EXPECT_EQ(t.text(5, 63, 1), "\x18");
  EXPECT_EQ(t.text(18, 63, 1), "\x19");
  EXPECT_EQ(t.text(10, 63, 1), "\xB0");
  for (int r = 5; r <= 18; ++r) {
    // Row r shows entry r - 4 right-aligned in two places: row 5 gives " 1" and row 14 gives "10".
    const std::string number = (r - 4 < 10 ? " " : "") + std::to_string(r - 4);
    EXPECT_EQ(t.text(r, 16, 47), "\xB3 " + number + " " + std::string(40, ' ') + "  ") << r;
    // Only row 5 carries the bar color, since the highlight starts on entry 1.
    const uint8_t want = r == 5 ? c.ColorBar : c.ColorWindow;
    EXPECT_EQ(t.attr(r, 17), want) << r;
    EXPECT_EQ(t.attr(r, 61), want) << r;
  }
  EXPECT_EQ(t.row(25), padded(std::string(" Select item to modify. Use ") + "\x18\x19" +
                                  " keys and ENTER to select. ESC to quit.",
                              80));
  EXPECT_EQ(t.attr(25, 1), c.ColorStatus);
  EXPECT_EQ(t.attr(25, 80), c.ColorStatus);
}

TEST(InstructionEditor, SetLinesAreListedAndTheLastEntriesScrollIntoView) {
  EditorPc t(numbered(20));
  // Nineteen Downs take the highlight to entry 20; with 14 rows shown, the list scrolls so entry
  // 20 sits on row 18 and row 5 shows entry 20 - 14 + 1 = 7.
  ASSERT_FALSE(t.run(Keys(19, keys::kDown)));
  EXPECT_EQ(t.text(18, 17, 45), " 20 " + padded("Line 20") + " ");
  EXPECT_EQ(t.attr(18, 17), t.app.colors.ColorBar);
  EXPECT_EQ(t.text(5, 17, 45), "  7 " + padded("Line 7") + " ");
}

TEST(InstructionEditor, EditScreenShowsTheChosenLineAfterTheQuestion) {
  EditorPc t(numbered(3));
  // The question screen is replaced by the edit screen before the keys run out, so only a recorded
  // frame still shows it.
  FrameRecorder frames(t);
  ASSERT_FALSE(t.run(edit(2)));
  const ColorRoles& c = t.app.colors;

  const std::string question = "'Q'uit or 'E'nter line.";
  const test::Frame* asked = frames.find(question, 13, 29);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(FrameRecorder::attr(*asked, 13, 29), c.ColorWindow);
  EXPECT_EQ(FrameRecorder::attr(*asked, 13, 27), c.ColorWindowHilite);
  EXPECT_EQ(FrameRecorder::row(*asked, 12).substr(26, 27), "\xDA" + std::string(25, '\xC4') + "\xBF");
  EXPECT_EQ(FrameRecorder::row(*asked, 5), std::string(80, ' ')) << "the list is gone";

  EXPECT_EQ(t.text(9, 1, 40), " Enter special zept tester instruction. ");
  EXPECT_EQ(t.attr(9, 2), c.ColorMain);
  // The field shows the chosen text and then the fill byte over the remaining 34 of its 40 cells,
  // with a blank on each side.
  EXPECT_EQ(t.text(10, 1, 42), " Line 2" + std::string(34, '\xB0') + " ");
  EXPECT_EQ(t.attr(10, 2), c.ColorWindow);
  EXPECT_EQ(t.attr(10, 41), c.ColorWindow);
  EXPECT_EQ(t.attr(10, 42), c.ColorMain);
  EXPECT_EQ(t.pc.cursorRow() + 1, 10);
  EXPECT_EQ(t.pc.cursorColumn() + 1, 2 + 6);
  EXPECT_EQ(t.text(25, 1, 37), " Enter ZEPT TESTER instruction line. ");
  EXPECT_EQ(t.attr(25, 1), c.ColorStatus);
  EXPECT_EQ(t.attr(25, 36), c.ColorStatus);
  EXPECT_EQ(t.attr(25, 37), c.ColorMain);
}

// Every case ends with Esc in the list, "Q" and "Y": the lines and the count
// as written into the executable.
TEST(InstructionEditor, NewTextGoesToTheFirstFreeLine) {
  // before and after hold the executable's lines; count is the expected 5-byte count field.
  struct Case {
    const char* what;
    std::vector<std::string> before;
    Keys keys;
    std::vector<std::string> after;
    std::string count;
  };
  const std::vector<std::string> three = {"Alpha", "Beta", "Gamma"};
  std::vector<std::string> twentyChanged = numbered(20);
  twentyChanged[6] = "Line 7 and more";
  std::vector<std::string> nineteen = numbered(20);
  nineteen[4] = "";
  const std::vector<Case> cases = {
      {"changed line moves to the first free line", three, edit(2) + typed("!") + Keys{keys::kEnter},
       twenty({"Alpha", "", "Gamma", "Beta!"}), "    3"},
      {"all twenty set: changed in place", numbered(20), edit(7) + typed(" and more") + Keys{keys::kEnter},
       twentyChanged, "   20"},
      {"Esc in the edit deletes the line", numbered(20), edit(5) + typed("gone") + Keys{keys::kEsc}, nineteen,
       "   19"},
      {"Esc deletes a line while others are free", three, edit(2) + Keys{keys::kEsc},
       twenty({"Alpha", "", "Gamma"}), "    2"},
      {"a blank line chosen fills the first free one", three, edit(9) + typed("Delta") + Keys{keys::kTab},
       twenty({"Alpha", "Beta", "Gamma", "Delta"}), "    4"},
      {"placeholders count as free", {}, edit(3) + typed("Hello") + Keys{keys::kEnter}, twenty({"Hello"}),
       "    1"},
      {"an unchanged line moves too", three, edit(1) + Keys{keys::kEnter},
       twenty({"", "Beta", "Gamma", "Alpha"}), "    3"},
      {"a deleted line is refilled first", three,
       edit(1) + Keys{keys::kEsc} + edit(3) + typed("?") + Keys{keys::kEnter}, twenty({"Gamma?", "Beta"}), "    2"},
      {"nothing chosen: E changes nothing", three, Keys{keys::kEsc} + typed("e"), twenty(three), "    3"},
      {"nothing chosen, then a line edited", three,
       Keys{keys::kEsc} + typed("e") + edit(4) + typed("D") + Keys{keys::kEnter},
       twenty({"Alpha", "Beta", "Gamma", "D"}), "    4"},
      {"any other key ends the edit too", three, edit(3) + typed("x") + Keys{keys::kUp},
       twenty({"Alpha", "Beta", "", "Gammax"}), "    3"},
      {"all lines blank leave the count as it was", {}, {}, twenty({}), "NoDev"},
  };
  for (const Case& c : cases) {
    // A fresh EditorPc per case keeps one case's writes out of the next.
    EditorPc t(c.before);
    ASSERT_TRUE(t.run(c.keys + kQuitSaving)) << c.what;
    for (int n = 1; n <= 20; ++n) {
      EXPECT_EQ(t.line(n), padded(c.after[static_cast<std::size_t>(n - 1)])) << c.what << ", line " << n;
    }
    EXPECT_EQ(t.count(), c.count) << c.what;
    // Every way out must leave the screen in the state clearedWhiteOnBlack checks.
    EXPECT_TRUE(t.clearedWhiteOnBlack()) << c.what;
  }
}

TEST(InstructionEditor, SavedLinesChangeOnlyTheirBytesOfTheBuiltExecutable) {
  // BuiltExecutable gives a full-sized image, so a write outside the fields would show up among
  // changedOffsets.
  EditorPc t({}, test::BuiltExecutable());
  FrameRecorder frames(t);
  ASSERT_TRUE(t.run(edit(1) + typed("Which printer did you use?") + Keys{keys::kEnter} + edit(2) +
                    typed("Which DOS version?") + Keys{keys::kEnter} + kQuitSaving));
  EXPECT_EQ(t.line(1), padded("Which printer did you use?"));
  EXPECT_EQ(t.line(2), padded("Which DOS version?"));
  for (int n = 3; n <= 20; ++n) EXPECT_EQ(t.line(n), std::string(40, ' ')) << n;
  EXPECT_EQ(t.count(), "    2");
  EXPECT_EQ(t.installed().size(), t.exe.size());
  ASSERT_FALSE(t.changedOffsets().empty());
  // Positions are 1-based, so a field at position p covers offsets p - 1 up to p - 2 + width; at
  // position 101, a 40-byte line covers offsets 100 to 139.
  const auto inField = [&](std::size_t at) {
    const auto within = [at](int32_t position, std::size_t width) {
      return at >= static_cast<std::size_t>(position - 1) && at < static_cast<std::size_t>(position - 1) + width;
    };
    if (within(t.app.cfg.devLineCountPosition, 5)) return true;
    for (const InstructionRow& row : t.app.cfg.InstructionLine) {
      if (within(row.position, 40)) return true;
    }
    return false;
  };
  // Every changed byte must lie inside the count field or one of the 20 line fields.
  for (std::size_t at : t.changedOffsets()) EXPECT_TRUE(inField(at)) << at;
  // Writing keeps the file's 0755 mode.
  EXPECT_EQ(fs::status(t.zept / "TRAVLEX.EXE").permissions(), fs::perms(0755));
  EXPECT_NE(frames.find("Save changes? 'Y'es or 'N'o", 13, 27), nullptr);

  // The next start reads the lines and offers two questions.
  ConfigFields next = t.app.cfg;
  ReadConfiguration(t.scr, next);
  EXPECT_EQ(next.InstructionLine[1].text, padded("Which DOS version?"));
  EXPECT_EQ(next.DevLineCount, "    2");
}

TEST(InstructionEditor, NoToSaveChangesWritesNothing) {
  EditorPc t(numbered(3));
  const std::string before = t.installed();
  // "qn" answers No, so the edited line never reaches the file.
  ASSERT_TRUE(t.run(edit(2) + typed("changed") + Keys{keys::kEnter} + Keys{keys::kEsc} + typed("qn")));
  EXPECT_EQ(t.installed(), before);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
}

TEST(InstructionEditor, OnlyTheListedAnswerKeysAreTaken) {
  EditorPc t(numbered(3));
  // At the Quit/Enter question, x, y and 1 do nothing; q opens the save question, where a and b do
  // nothing, so the keys run out with that question shown.
  ASSERT_FALSE(t.run(Keys{keys::kEsc} + typed("xy1") + typed("q") + typed("ab")));
  EXPECT_EQ(t.text(13, 27, 27), "Save changes? 'Y'es or 'N'o");
}

TEST(InstructionEditor, ReadOnlyExecutableIsToldAndLeftAsItWas) {
  EditorPc t(numbered(3));
  // 0555 removes write permission, so the save must fail and say so on row 18.
  fs::permissions(t.zept / "TRAVLEX.EXE", fs::perms(0555));
  const std::string before = t.installed();
  FrameRecorder frames(t);
  ASSERT_TRUE(t.run(edit(1) + typed("!") + Keys{keys::kEnter} + kQuitSaving));
  EXPECT_EQ(t.installed(), before);
  EXPECT_NE(frames.find("Unable to write C:\\ZEPT\\TRAVLEX.EXE: nothing was saved.", 18), nullptr);
  EXPECT_TRUE(t.clearedWhiteOnBlack());
}

}  // namespace
}  // namespace travlex
