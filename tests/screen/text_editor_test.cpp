/*
 * Runs TextEditWindow over a store of fixed 60-character records on an emulated PC, then checks
 * the text, the line count, the top border and the screen after scripted keys. Editing builds the
 * records, queues the keys and reads back both the lines and the border. Each case either ends
 * with Esc or leaves the script short, so that the editor throws ScriptExhausted while waiting and
 * the screen can be read as it stands. The line count and the wrap flag are the caller's
 * variables, and the editor's changes to them are checked after the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_edit_window.h"
#include "machine/keys.h"
#include "support/bare_pc.h"

namespace travlex {
namespace {

using test::BarePc;

// Record width; the window interior, columns 10 to 69, is the same width.
constexpr int kWidth = 60;
constexpr uint8_t kFrame = 0x1F;  // 15 on 1
constexpr uint8_t kText = 0x17;   // 7 on 1
constexpr uint8_t kIndicator = 0x1E;  // title colour 14 on the frame background
const std::string kLine(1, '\xC4');

// Keys for a case: text typed character by character, or named keys.
struct Keys {
  std::vector<Key> keys;
  Keys(const char* text) {  // NOLINT: a case reads better with bare strings
    for (const char* p = text; *p; ++p) keys.push_back(keys::Char(static_cast<uint8_t>(*p)));
  }
  Keys(std::string text) : Keys(text.c_str()) {}
  Keys(Key k) : keys{k} {}
};

// Built from k only to pick the Key constructor, then refilled with n copies; n of 0 gives no
// keys.
Keys Times(Key k, int n) {
  Keys out(k);
  out.keys.assign(static_cast<std::size_t>(n), k);
  return out;
}

std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// One editor run's setup: a bare machine, the record store, and the line count and wrap flag
// passed to the editor. The window has interior rows 8 to 19 and columns 10 to 69, framed on rows
// 7 and 20 and on columns 9 and 70.
struct Editing {
  BarePc m;
  RecordBlock store = RecordBlock(24002, 0);
  int count = 0;
  bool wrap = true;
  TextWindow w{.top = 8, .left = 10, .bottom = 19, .right = 69, .frame = 1, .frameAttr = kFrame,
               .textAttr = kText, .shadow = -3, .titleColor = 14};

  // Records are numbered from 1 and padded with blanks to the full width, so count ends equal to
  // the number of start lines.
  explicit Editing(const std::vector<std::string>& start, bool insert = true) {
    for (const std::string& line : start) {
      std::string record = line;
      record.resize(kWidth, ' ');
      PutRecord(store, 0, ++count, record);
    }
    // The Insert lock state chosen here is the state the editor starts in.
    SetLockKeys(m.s, {.insert = insert});
  }
  void press(const std::vector<Keys>& script) {
    for (const Keys& k : script) {
      for (Key key : k.keys) m.host.press(key);
    }
  }
  // count and wrap are passed so that the editor can change them; the tests read both afterwards.
  void run() { TextEditWindow(m.s, w, store, count, wrap); }

  // Trailing blanks are dropped. For an all-blank record, npos + 1 wraps to 0, giving an empty
  // string.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string record(kWidth, ' ');
    for (int n = 1; n <= count; ++n) {
      GetRecord(store, 0, n, record);
      out.push_back(record.substr(0, record.find_last_not_of(' ') + 1));
    }
    return out;
  }
  std::string row(int r) const { return ScreenText(m.pc, r); }
  // "[line,col]" from the top border.
  std::string position() const {
    // The position starts at index 14, which is column 15. For "[3,17]" the ']' is at index 19, so
    // the length 19 - 13 = 6 includes the bracket.
    const std::string border = row(7);
    return border.substr(14, border.find(']', 14) - 13);
  }
};

struct EditCase {
  const char* what;
  std::vector<std::string> start;
  bool insert;
  std::vector<Keys> keys;  // Esc is added at the end
  std::vector<std::string> lines;
  std::string position;
};

// A line with no blank that fills the width exactly.
const std::string kFull60 = Repeat("y", 60);
const std::string kWords59 = Repeat("word ", 11) + "word";  // 59 characters

const EditCase kCases[] = {
    {"typing into an empty text makes count 1", {}, true, {"a"}, {"a"}, "[1,2]"},
    {"typing in the Insert state pushes the rest on", {"ABC"}, true, {keys::kRight, "x"},
     {"AxBC"}, "[1,3]"},
    {"typing in the overwrite state replaces", {"ABC"}, false, {keys::kRight, "x"}, {"AxC"},
     "[1,3]"},
    {"a space typed after the end of the text stays", {"ab"}, true, {keys::kEnd, "  c"},
     {"ab  c"}, "[1,6]"},
    {"the word crossing column 60 goes to a new line 2 with the cursor",
     {}, true, {Repeat("x", 55) + " abcdefgh"}, {Repeat("x", 55), "abcdefgh"}, "[2,9]"},
    {"a 60-character word is cut hard", {}, true, {kFull60 + "z"}, {kFull60, "z"}, "[2,2]"},
    {"typing at column 60 fits and the cursor stands on column 61",
     {kWords59}, true, {keys::kEnd, "!"}, {kWords59 + "!"}, "[1,61]"},
    {"wrapping in mid-line keeps the cursor on its line",
     {kWords59}, true, {"ab"}, {"ab" + Repeat("word ", 10) + "word", "word"}, "[1,3]"},
    {"the rest of the paragraph is reflowed up to the blank line",
     {Repeat("x", 50) + " abcdefg", "ccc ddd", "", "fff"}, true, {keys::kEnd, "hijk"},
     {Repeat("x", 50), "abcdefghijk ccc ddd", "", "fff"}, "[2,12]"},
    {"reflow stops at the first word that does not fit",
     {Repeat("x", 50) + " abcdefg", Repeat("z", 55) + " tail", "next"}, true,
     {keys::kEnd, "hij"},
     {Repeat("x", 50), "abcdefghij", Repeat("z", 55) + " tail", "next"}, "[2,11]"},
    {"Enter splits the line at the cursor", {"abcdef"}, true,
     {keys::kRight, keys::kRight, keys::kEnter}, {"ab", "cdef"}, "[2,1]"},
    {"Enter in the overwrite state only moves", {"one", "two"}, false,
     {keys::kRight, keys::kEnter}, {"one", "two"}, "[2,1]"},
    {"Enter on the last line in the overwrite state splits", {"one"}, false,
     {keys::kRight, keys::kEnter}, {"o", "ne"}, "[2,1]"},
    {"Backspace at column 1 joins the line to the previous one",
     {"first", "second", "third"}, true, {keys::kDown, keys::kDown, keys::kBackspace},
     {"first", "second third"}, "[2,7]"},
    {"Backspace joining onto an empty line adds no space", {"", "word"}, true,
     {keys::kDown, keys::kBackspace}, {"word"}, "[1,1]"},
    {"a join longer than the width is word-wrapped, cursor kept",
     {kWords59, "alpha beta"}, true, {keys::kDown, keys::kBackspace},
     {kWords59, "alpha beta"}, "[1,60]"},
    {"Backspace at column 1 in the overwrite state only moves", {"abc", "def"}, false,
     {keys::kDown, keys::kBackspace}, {"abc", "def"}, "[1,4]"},
    {"Backspace in the Insert state deletes", {"abcd"}, true,
     {keys::kEnd, keys::kLeft, keys::kBackspace}, {"abd"}, "[1,3]"},
    {"overwrite Backspace between two characters leaves a space", {"abcd"}, false,
     {keys::kEnd, keys::kLeft, keys::kBackspace}, {"ab d"}, "[1,3]"},
    {"overwrite Backspace at the end closes up", {"abcd"}, false, {keys::kEnd, keys::kBackspace},
     {"abc"}, "[1,4]"},
    {"Backspace with the view scrolled deletes at the cursor", {"a" + Repeat("b", 59)}, true,
     {keys::kEnd, Times(keys::kLeft, 59), keys::kBackspace}, {Repeat("b", 59)}, "[1,1]"},
    {"overwrite Backspace with the view scrolled leaves a space", {"a" + Repeat("b", 59)}, false,
     {keys::kEnd, Times(keys::kLeft, 59), keys::kBackspace}, {" " + Repeat("b", 59)}, "[1,1]"},
    {"Backspace in an empty text only moves", {}, true, {keys::kRight, keys::kBackspace}, {},
     "[1,1]"},
    {"Del in an empty text does nothing", {}, true, {keys::kDel}, {}, "[1,1]"},
    {"Enter in an empty text makes two empty lines", {}, true, {keys::kEnter}, {"", ""},
     "[2,1]"},
    {"Backspace on the first column of line 1 does nothing", {"abc"}, true,
     {keys::kBackspace}, {"abc"}, "[1,1]"},
    {"Del never joins lines", {"ab", "cd"}, true, {keys::kEnd, keys::kDel}, {"ab", "cd"},
     "[1,3]"},
    {"Del closes up the line", {"abcd"}, true, {keys::kRight, keys::kDel}, {"acd"}, "[1,2]"},
    {"Tab at column 1 types 8 spaces", {}, true, {keys::kTab}, {""}, "[1,9]"},
    {"Tab inserts up to the next stop", {"abc"}, true, {keys::kRight, keys::kTab},
     {"a       bc"}, "[1,9]"},
    {"Tab in the overwrite state only moves", {"abcdefghij"}, false,
     {keys::kRight, keys::kRight, keys::kTab}, {"abcdefghij"}, "[1,9]"},
    {"Down from the last line adds an empty line", {"a", "b", "c"}, true,
     {keys::kDown, keys::kDown, keys::kDown}, {"a", "b", "c", ""}, "[4,1]"},
    {"Down within the text adds nothing", {"a", "b", "c"}, true, {keys::kDown},
     {"a", "b", "c"}, "[2,1]"},
    {"Down on the last of 20 lines does nothing", Numbered(20), true,
     {keys::kPgDn, Times(keys::kDown, 13)},
     Numbered(20), "[20,1]"},
    {"Enter in the middle of line 5 of 19 gives 20 lines", Numbered(19), true,
     {keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kRight, keys::kRight,
      keys::kEnter},
     [] {
       std::vector<std::string> l = Numbered(19);
       l[4] = "li";
       l.insert(l.begin() + 5, "ne 5");
       return l;
     }(),
     "[6,1]"},
    {"End goes after the last character", {"abc  "}, true, {keys::kEnd}, {"abc"}, "[1,4]"},
    {"End of a full line scrolls to column 61", {kFull60}, true, {keys::kEnd}, {kFull60},
     "[1,61]"},
    {"Home after End", {"abc"}, true, {keys::kEnd, keys::kHome}, {"abc"}, "[1,1]"},
    {"Ctrl-Q D and Ctrl-Q S", {"abcdef"}, true, {keys::Ctrl('Q'), "d", "!", keys::Ctrl('Q'), "S", "?"},
     {"?abcdef!"}, "[1,2]"},
    {"Right stops after column 61", {"ab"}, true, {Times(keys::kRight, 71)}, {"ab"}, "[1,61]"},
    {"Left never goes to the previous line", {"ab", "cd"}, true, {keys::kDown, keys::kLeft},
     {"ab", "cd"}, "[2,1]"},
    {"Ctrl-K with another key is ignored", {}, true, {"ab", keys::Ctrl('K'), "x", "c"},
     {"abc"}, "[1,4]"},
    {"a pending Ctrl-K survives an arrow key", {"abc"}, true,
     {keys::Ctrl('K'), keys::kRight, "x", "y"}, {"aybc"}, "[1,3]"},
    {"Ctrl-V switches to overwrite", {"abc"}, true, {keys::Ctrl('V'), "x"}, {"xbc"}, "[1,2]"},
    {"Ins switches to overwrite", {"abc"}, true, {keys::kIns, "x"}, {"xbc"}, "[1,2]"},
};

TEST(TextEditor, KeysChangeTheTextAndMoveTheCursor) {
  for (const EditCase& c : kCases) {
    Editing e(c.start, c.insert);
    e.press(c.keys);
    e.m.host.press(keys::kEsc);
    e.run();
    EXPECT_EQ(e.lines(), c.lines) << c.what;
    EXPECT_EQ(e.count, static_cast<int>(c.lines.size())) << c.what;
    EXPECT_EQ(e.position(), c.position) << c.what;
    // Every scripted key must be consumed, so the editor ended on the Esc and not earlier.
    EXPECT_EQ(e.m.host.pendingKeys(), 0u) << c.what;
  }
}


// The top border from column `from` to the right corner, and its attributes.
std::string BorderFrom(const Editing& e, int from) { return e.row(7).substr(from - 1, 71 - from); }

TEST(TextEditor, BorderShowsPositionInsertStateAndWrap) {
  Editing e({"first", "second", Repeat("z", 20)}, true);
  e.press({keys::kDown, keys::kDown, Repeat("a", 16)});
  // The last key is left unanswered: the border stands as it is before it.
  EXPECT_THROW(e.run(), ScriptExhausted);
  // From column 15 come the position, two frame lines, [INS], two lines and [WRAP], then the frame
  // again.
  const std::string expected = "[3,17]" + Repeat(kLine, 2) + "[INS]" + Repeat(kLine, 2) +
                               "[WRAP]" + Repeat(kLine, 5);
  EXPECT_EQ(e.row(7).substr(14, expected.size()), expected);
  EXPECT_EQ(e.row(7).substr(9, 5), Repeat(kLine, 5)) << "the border before it is the frame's";
  // Brackets and separators in the frame colour, values in the indicator colour.
  const std::string attrs = ScreenAttrs(e.m.pc, 7);
  // Each attribute takes two hex digits in the row string, so column c starts at offset (c - 1) *
  // 2.
  auto at = [&](int column) { return std::stoi(attrs.substr((column - 1) * 2, 2), nullptr, 16); };
  EXPECT_EQ(at(15), kFrame);  // [
  EXPECT_EQ(at(16), kIndicator);  // 3
  EXPECT_EQ(at(17), kFrame);  // ,
  EXPECT_EQ(at(18), kIndicator);
  EXPECT_EQ(at(19), kIndicator);  // 17
  EXPECT_EQ(at(20), kFrame);  // ]
  EXPECT_EQ(at(24), kIndicator);  // INS
  EXPECT_EQ(at(31), kIndicator);  // WRAP
  EXPECT_EQ(at(35), kFrame);  // ]
  // The hardware cursor stands on the typing position, shaped for Insert.
  EXPECT_EQ(GetCursorPlace(e.m.s).row, 10);
  EXPECT_EQ(GetCursorPlace(e.m.s).column, 26);
}

TEST(TextEditor, AWrappedWordIsShownFromTheStartOfItsLine) {
  Editing e({}, true);
  e.press({Repeat("x", 55) + " abcdefgh"});
  EXPECT_THROW(e.run(), ScriptExhausted);
  // The wrapped word's line starts at column 1 of the view, so the cursor after "abcdefgh" is at
  // text column 9, screen column 18.
  EXPECT_EQ(e.row(8).substr(9, 60), Repeat("x", 55) + std::string(5, ' '));
  EXPECT_EQ(e.row(9).substr(9, 60), "abcdefgh" + std::string(52, ' '));
  EXPECT_EQ(GetCursorPlace(e.m.s).column, 18);
}

TEST(TextEditor, CtrlOWTogglesWrapOnTheBorderAndForTheCaller) {
  Editing e({}, false);
  e.press({keys::Ctrl('O'), "W"});
  EXPECT_THROW(e.run(), ScriptExhausted);
  // wrap is already false even though run() ended by throwing, so the toggle reaches the caller's
  // variable as soon as it is made.
  EXPECT_FALSE(e.wrap);
  // With wrap off, [WRAP] is gone and frame lines run to the corner: 5 + 2 + 5 + 43 + 1 = 56
  // cells, columns 15 to 70.
  EXPECT_EQ(BorderFrom(e, 15), "[1,1]" + Repeat(kLine, 2) + "[OVR]" + Repeat(kLine, 43) +
                                   "\xBF");
  // Ctrl-O followed by Ctrl-W toggles just as Ctrl-O W does, turning wrap back on.
  e.m.host.press(keys::Ctrl('O'));
  e.m.host.press(keys::Ctrl('W'));
  EXPECT_THROW(e.run(), ScriptExhausted);
  EXPECT_TRUE(e.wrap);
  EXPECT_EQ(e.row(7).substr(14, 20), "[1,1]" + Repeat(kLine, 2) + "[OVR]" + Repeat(kLine, 2) + "[WRAP]");
}

TEST(TextEditor, WrapOffCarriesCharactersToTheNextLine) {
  Editing e({kFull60, "next"}, true);
  e.wrap = false;
  e.press({"ab", keys::kEsc});
  e.run();
  // With wrap off, the inserted "ab" pushes the last two 'y's to the front of the next line, with
  // no regard for words.
  EXPECT_EQ(e.lines(), (std::vector<std::string>{"ab" + Repeat("y", 58), "yynext"}));
}

TEST(TextEditor, CtrlKDEndsTheEditInAnyCase) {
  // The second key of Ctrl-K D may be lower case, upper case or Ctrl-D.
  for (Key second : {keys::Char('d'), keys::Char('D'), keys::Ctrl('D')}) {
    Editing e({}, true);
    e.press({"hi", keys::Ctrl('K'), second});
    e.run();  // returns without Esc
    EXPECT_EQ(e.lines(), std::vector<std::string>{"hi"});
  }
}

TEST(TextEditor, NoRoomNoticeOnTheBorderUntilEsc) {
  Editing e(Numbered(20), true);
  e.press({keys::kEnter});
  EXPECT_THROW(e.run(), ScriptExhausted);
  // The notice replaces the top border from column 10: 21 characters and then 39 frame lines fill
  // the 60 interior columns.
  const std::string notice = "[No room - press ESC]" + Repeat(kLine, 39);
  EXPECT_EQ(e.row(7).substr(9, 60), notice);
  const std::string attrs = ScreenAttrs(e.m.pc, 7);
  // The brackets at columns 10 and 30 are in the frame colour, and the words between them in the
  // indicator colour.
  EXPECT_EQ(attrs.substr(9 * 2, 2), "1F");
  for (int c = 11; c <= 29; ++c) EXPECT_EQ(attrs.substr((c - 1) * 2, 2), "1E") << c;
  EXPECT_EQ(attrs.substr(29 * 2, 2), "1F");
}

TEST(TextEditor, NoRoomDiscardsKeysAndRestoresTheBorder) {
  struct Case {
    const char* what;
    std::vector<std::string> start;
    std::vector<Keys> keys;  // the last of them needs a 21st line
  };
  std::vector<std::string> fullFirst = Numbered(20);
  fullFirst[0] = kWords59 + "x";
  const Case cases[] = {
      {"Enter", Numbered(20), {keys::kEnter}},
      {"word wrap", fullFirst, {keys::kEnd, "z"}},
      {"Down then Enter on line 20", Numbered(20), {keys::kPgDn, Times(keys::kDown, 11), keys::kEnter}},
  };
  for (const Case& c : cases) {
    Editing e(c.start, true);
    e.press(c.keys);
    e.press({"q", keys::kEnter, keys::kEsc});  // discarded, discarded, closes the notice
    e.press({keys::kEsc});
    e.run();
    EXPECT_EQ(e.lines(), c.start) << c.what;
    // Five frame lines and then the position's bracket at column 15 show the border as it was
    // before the notice.
    EXPECT_EQ(e.row(7).substr(9, 5), Repeat(kLine, 5)) << c.what;
    EXPECT_EQ(e.row(7).substr(14, 1), "[") << c.what;
    EXPECT_EQ(e.m.host.pendingKeys(), 0u) << c.what;
  }
}

TEST(TextEditor, TheViewScrollsBothWays) {
  Editing e(Numbered(20), true);
  e.press({keys::kPgDn});
  EXPECT_THROW(e.run(), ScriptExhausted);
  EXPECT_EQ(e.row(8).substr(9, 60), "line 9" + std::string(54, ' '));
  EXPECT_EQ(e.row(19).substr(9, 7), "line 20");
  EXPECT_EQ(e.position(), "[9,1]");
}

TEST(TextEditor, ScrollKeysKeepTheCursorOnItsLine) {
  struct Case {
    const char* what;
    std::vector<Keys> keys;
    int firstShown;  // line on row 8
    std::string position;
  };
  const Case cases[] = {
      {"PgDn", {keys::kPgDn}, 9, "[9,1]"},
      {"PgDn then PgUp", {keys::kPgDn, keys::kPgUp}, 1, "[1,1]"},
      {"Ctrl-C then Ctrl-R", {keys::Ctrl('C'), keys::Ctrl('R')}, 1, "[1,1]"},
      {"Ctrl-Z", {keys::kDown, keys::Ctrl('Z')}, 2, "[2,1]"},
      {"Ctrl-Z on the top row moves with the view", {keys::Ctrl('Z')}, 2, "[2,1]"},
      {"Ctrl-W after Ctrl-Z", {keys::kDown, keys::Ctrl('Z'), keys::Ctrl('W')}, 1, "[2,1]"},
      {"Down past the bottom row", {Times(keys::kDown, 13)}, 3, "[14,1]"},
      {"Up on the top row", {keys::kPgDn, keys::kUp}, 8, "[8,1]"},
      {"Ctrl-Home", {keys::kDown, keys::kDown, keys::kCtrlHome}, 1, "[1,1]"},
      {"Ctrl-Q E", {keys::kPgDn, keys::kDown, keys::Ctrl('Q'), "E"}, 9, "[9,1]"},
  };
  for (const Case& c : cases) {
    Editing e(Numbered(20), true);
    e.press(c.keys);
    e.m.host.press(keys::kEsc);
    e.run();
    const std::string first = "line " + std::to_string(c.firstShown) + " ";
    EXPECT_EQ(e.row(8).substr(9, first.size()), first) << c.what;
    EXPECT_EQ(e.position(), c.position) << c.what;
  }
}

TEST(TextEditor, DrawsTheWindowAndTheTextInItsColours) {
  Editing e({"Hello", "", "World"}, true);
  e.m.host.press(keys::kEsc);
  e.run();
  // The frame corners on row 7 are at columns 9 and 70, and the interior runs from column 10 to
  // 69.
  EXPECT_EQ(e.row(7).substr(8, 2), "\xDA" + kLine);
  EXPECT_EQ(e.row(7).substr(69, 1), "\xBF");
  EXPECT_EQ(e.row(8).substr(8, 62), "\xB3Hello" + std::string(55, ' ') + "\xB3");
  EXPECT_EQ(e.row(10).substr(9, 5), "World");
  EXPECT_EQ(e.row(20).substr(8, 62), "\xC0" + Repeat(kLine, 60) + "\xD9");
  const std::string attrs = ScreenAttrs(e.m.pc, 8);
  EXPECT_EQ(attrs.substr(8 * 2, 2), "1F");
  for (int c = 10; c <= 69; ++c) EXPECT_EQ(attrs.substr((c - 1) * 2, 2), "17") << c;
  // The shadow is checked one row below the bottom border, at column 12.
  EXPECT_EQ(ScreenAttrs(e.m.pc, 21).substr(11 * 2, 2), "08") << "shadow under the window";
}

TEST(TextEditor, NeverWrittenLinesBecomeBlankAndTheCursorGoesBack) {
  Editing e({}, true);
  e.count = 2;  // records 1 and 2 hold zero bytes
  SetCursor(e.m.s, {.row = 3, .column = 4, .visible = true});
  e.m.host.press(keys::kEsc);
  e.run();
  // The editor writes blanks into never-written records in the store itself, as the read into a
  // record preset to 'x' shows.
  EXPECT_EQ(e.lines(), (std::vector<std::string>{"", ""}));
  std::string record(kWidth, 'x');
  GetRecord(e.store, 0, 1, record);
  EXPECT_EQ(record, std::string(kWidth, ' '));
  // The cursor set before the run is put back when the editor ends.
  EXPECT_EQ(GetCursorPlace(e.m.s).row, 3);
  EXPECT_EQ(GetCursorPlace(e.m.s).column, 4);
  EXPECT_EQ(e.w.shadow, -3) << "the caller's settings are kept";
}

}  // namespace
}  // namespace travlex
