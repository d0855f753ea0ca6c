/*
 * Tests the single-line field editor and its masked variant by driving them with scripted key
 * presses on a simulated PC and reading back the text, length, exit code, beeps, cursor and screen
 * cells. Prepare stores the editor's shared settings in the screen object: fill string, insert
 * lock, cursor place, field keys and entry position. The keys are then queued and EditField or
 * EditMaskedField reads them from the host, so the order is always settings, keys, call. A test
 * that queues too few keys gets ScriptExhausted from the editor's next read and can inspect the
 * screen as it stands mid-edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/field_editor.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

using test::TestPc;

// Positions are 1-based, as the cursor checks show by adding 1 to the machine's 0-based cursor row
// and column. kAttr colours editable cells and kFixedAttr the fixed characters of a mask.
constexpr int kRow = 10, kColumn = 20;
constexpr uint8_t kAttr = 0x1F, kFixedAttr = 0x17;
// The same byte that Prepare passes as the fill string, so screen checks can expect it in cells
// not yet typed into.
constexpr char kFill = '\xB0';

// resize both truncates and pads. For example, Pad("ABC") gives "ABC" followed by seven spaces,
// which is ten characters. The string's size is the field width; the separate length argument
// counts only the characters in use.
std::string Pad(std::string s, std::size_t width = 10) {
  s.resize(width, ' ');
  return s;
}

// start is a 1-based entry position in the field, and 0 is turned by Prepare into length + 1, just
// after the text. For allowed, -1 is what the cases pass for no restriction. The cases also show 2
// taking digits, 33 taking letters and space, and 0 taking nothing.
struct Options {
  int start = 0;  // 0: after the text
  bool insert = false;
  int allowed = -1;
  bool mustFill = false;
  bool upperCase = false;
  bool tabLeaves = true;
  bool leaveWhenFull = false;
  bool extendedKeysLeave = true;
};

// cursor is 0-based within the field. It is computed as the machine's 0-based cursor column + 1 -
// kColumn, so with the cursor on 0-based column 22 it is 22 + 1 - 20 = 3, just after "ABC".
struct Result {
  std::string text;
  int length = 0;
  int code = 0;
  int beeps = 0;
  int cursor = 0;  // inside the field, from the hardware cursor
};

// Counts every beep the machine's speaker has logged since it was made. Each test builds a fresh
// TestPc, so the count covers only that edit.
int Beeps(const Machine& pc) {
  return static_cast<int>(std::count(pc.speaker.begin(), pc.speaker.end(), SpeakerEvent::Beep));
}

// The editor takes these settings from the screen object rather than from its arguments, so they
// must be in place before EditField runs. SetFieldEntry gets the 1-based start position: with
// length 3 and start 0 it gets 4.
void Prepare(TestPc& t, const Options& o, int length) {
  SetEditDefaults(t.scr, "\xB0", o.extendedKeysLeave, true, true);
  SetLockKeys(t.scr, {.insert = o.insert});
  SetCursor(t.scr, {.row = kRow, .column = kColumn});
  SetFieldKeys(t.scr, o.upperCase, o.tabLeaves);
  SetFieldEntry(t.scr, o.start == 0 ? length + 1 : o.start, o.leaveWhenFull);
}

// The text is taken by value and the edited copy is returned in the Result. The keys are queued
// before the call because the editor reads them itself.
Result Edit(std::string text, int length, const std::vector<Key>& keys, const Options& o = {}) {
  TestPc t;
  Prepare(t, o, length);
  for (Key k : keys) t.host.press(k);
  Result r;
  r.code = EditField(t.scr, text, length, o.allowed, o.mustFill, kAttr);
  r.text = text;
  r.length = length;
  r.beeps = Beeps(t.pc);
  r.cursor = t.pc.cursorColumn() + 1 - kColumn;
  // A key left in the queue means an exit key or a full field ended the edit early, so the case's
  // later keys were never tested.
  EXPECT_EQ(t.host.pendingKeys(), 0u) << "the edit ended before its last key";
  return r;
}

// The uint8_t cast keeps bytes above 127 from sign-extending into negative key codes. Enter is
// appended by default so that the edit ends once the characters are typed.
std::vector<Key> Typed(std::string_view s, std::vector<Key> after = {keys::kEnter}) {
  std::vector<Key> out;
  // Each byte becomes its own key press, in string order.
  for (char c : s) out.push_back(keys::Char(static_cast<uint8_t>(c)));
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

struct Want {
  std::string text;
  int length;
  int cursor;
  int beeps = 0;
};

// The name is passed to SCOPED_TRACE so that a failure names its case. The text and length are the
// field's input, and want holds the expected text, length, cursor and beeps.
struct Case {
  const char* name;
  std::string text;
  int length;
  std::vector<Key> keys;
  Options options;
  Want want;
};

TEST(EditField, EditingKeys) {
  using namespace keys;
  const Key enter = kEnter, ctrlQ = Ctrl('Q');
  const std::string abc = Pad("ABC"), full = "ABCDEFGHIJ", words = Pad("ab cd  ef");
  // A worked case: "Backspace inside" starts at position 3, on the C of "ABC". It removes the B
  // before the cursor, leaving "AC" with length 2 and the cursor at 1. In "ab cd  ef", Ctrl-Left
  // from 9 lands at 7, the start of "ef". The must-fill case beeps three times because Enter, Esc
  // and Up are refused until all three cells are filled.
  const std::vector<Case> cases = {
      {"End stays after the text", abc, 3, {kEnd, enter}, {}, {abc, 3, 3}},
      {"Right stops at the length", abc, 3, {kRight, enter}, {}, {abc, 3, 3}},
      {"Home and Right", abc, 3, {kHome, kRight, enter}, {}, {abc, 3, 1}},
      {"Left stops at 0", abc, 3, {kLeft, kLeft, kLeft, kLeft, enter}, {}, {abc, 3, 0}},
      {"Ctrl-S and Ctrl-D", abc, 3, {Ctrl('S'), Ctrl('S'), Ctrl('D'), enter}, {}, {abc, 3, 2}},
      {"Ctrl-Q Ctrl-S goes home", abc, 3, {ctrlQ, Ctrl('S'), enter}, {}, {abc, 3, 0}},
      {"Ctrl-Q Ctrl-D goes to the end", abc, 3, {kHome, ctrlQ, Ctrl('D'), enter}, {},
       {abc, 3, 3}},
      {"Ctrl-Q applies to one key only", abc, 3, {ctrlQ, kLeft, Ctrl('S'), enter}, {},
       {abc, 3, 1}},
      {"Ctrl-Q then a printable key types it", abc, 3, {ctrlQ, Char('s'), enter}, {},
       {Pad("ABCs"), 4, 4}},
      {"overwrite replaces", abc, 3, Typed("x"), {.start = 2}, {Pad("AxC"), 3, 2}},
      {"insert pushes right", abc, 3, Typed("x"), {.start = 2, .insert = true},
       {Pad("AxBC"), 4, 2}},
      {"typing appends", abc, 3, Typed("de"), {}, {Pad("ABCde"), 5, 5}},
      {"insert into a full field drops silently", full, 10, Typed("x"),
       {.start = 3, .insert = true}, {full, 10, 2}},
      {"overwrite in a full field replaces", full, 10, Typed("x"), {.start = 3},
       {"ABxDEFGHIJ", 10, 3}},
      {"typing at the end of the field beeps", full, 10, Typed("x"), {.start = 11},
       {full, 10, 10, 1}},
      {"Backspace at 0 beeps", abc, 3, {kBackspace, enter}, {.start = 1}, {abc, 3, 0, 1}},
      {"Backspace after the text", abc, 3, {kBackspace, enter}, {}, {Pad("AB"), 2, 2}},
      {"Backspace inside", abc, 3, {kBackspace, enter}, {.start = 3}, {Pad("AC"), 2, 1}},
      {"Ctrl-Backspace", abc, 3, {Key{127, 14}, enter}, {}, {Pad("AB"), 2, 2}},
      {"Del at the end does nothing", abc, 3, {kDel, enter}, {}, {abc, 3, 3}},
      {"Del under the cursor", abc, 3, {kDel, enter}, {.start = 1}, {Pad("BC"), 2, 0}},
      {"Ctrl-G", abc, 3, {Ctrl('G'), enter}, {.start = 2}, {Pad("AC"), 2, 1}},
      {"Ctrl-End blanks to the end", abc, 3, {kCtrlEnd, enter}, {.start = 2}, {Pad("A"), 1, 1}},
      {"Ctrl-Q Ctrl-Y", abc, 3, {ctrlQ, Ctrl('Y'), enter}, {.start = 1}, {Pad(""), 0, 0}},
      {"Ctrl-Y alone beeps", abc, 3, {Ctrl('Y'), enter}, {.start = 1}, {abc, 3, 0, 1}},
      {"other control keys beep", abc, 3, {Ctrl('B'), Ctrl('Z'), enter}, {}, {abc, 3, 3, 2}},
      {"Ctrl-Left walks back by words", words, 9, {kCtrlLeft, enter}, {}, {words, 9, 7}},
      {"Ctrl-Left, Ctrl-A", words, 9, {kCtrlLeft, Ctrl('A'), enter}, {}, {words, 9, 3}},
      {"Ctrl-Left to the start", words, 9, {kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft, enter},
       {}, {words, 9, 0}},
      {"Ctrl-Right", words, 9, {kCtrlRight, enter}, {.start = 1}, {words, 9, 3}},
      {"Ctrl-F twice", words, 9, {Ctrl('F'), Ctrl('F'), enter}, {.start = 1}, {words, 9, 7}},
      {"Ctrl-Right to the length", words, 9, {Ctrl('F'), Ctrl('F'), Ctrl('F'), enter},
       {.start = 1}, {words, 9, 9}},
      {"Ctrl-V switches to insert", abc, 3, {Ctrl('V'), Char('x'), enter}, {.start = 2},
       {Pad("AxBC"), 4, 2}},
      {"Ctrl-V switches to overwrite", abc, 3, {Ctrl('V'), Char('x'), enter},
       {.start = 2, .insert = true}, {Pad("AxC"), 3, 2}},
      {"Ins switches to insert", abc, 3, {kIns, Char('x'), enter}, {.start = 2},
       {Pad("AxBC"), 4, 2}},
      {"allowed 33 takes letters and space", Pad(""), 0, Typed("5a b"), {.allowed = 33},
       {Pad("a b"), 3, 3, 1}},
      {"allowed 2 takes digits", Pad(""), 0, Typed("1a2"), {.allowed = 2}, {Pad("12"), 2, 2, 1}},
      {"allowed 0 takes nothing, silently", Pad(""), 0, Typed("a1 "), {.allowed = 0},
       {Pad(""), 0, 0}},
      {"upper case", Pad(""), 0, Typed("ab1"), {.upperCase = true}, {Pad("AB1"), 3, 3}},
      {"characters above 127", Pad(""), 0, Typed("\x81\xE0"), {}, {Pad("\x81\xE0"), 2, 2}},
      {"Tab beeps when it does not leave", abc, 3, {kTab, enter}, {.tabLeaves = false},
       {abc, 3, 3, 1}},
      {"Up beeps when extended keys stay", abc, 3, {kUp, F(1), enter},
       {.extendedKeysLeave = false}, {abc, 3, 3, 2}},
      {"must fill refuses to leave", Pad("", 3), 0,
       {kEnter, kEsc, kUp, Char('a'), Char('b'), Char('c'), enter}, {.mustFill = true},
       {"abc", 3, 3, 3}},
  };
  // Every key list here ends with Enter, so each case must exit with exitcode::kEnter no matter
  // what the earlier keys did.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Edit(c.text, c.length, c.keys, c.options);
    EXPECT_EQ(r.text, c.want.text);
    EXPECT_EQ(r.length, c.want.length);
    EXPECT_EQ(r.cursor, c.want.cursor);
    EXPECT_EQ(r.beeps, c.want.beeps);
    EXPECT_EQ(r.code, exitcode::kEnter);
  }
}

// Ordinary exits return the key's ASCII code: Enter gives 13, Esc 27 and Tab 9. Extended keys
// return the negated scan code, so Up with scan 72 gives -72. The Ctrl-E, X, R and C keys return
// the same codes as Up, Down, PgUp and PgDn, and the 0xE0-prefixed grey Up gives -72 like the
// plain one.
TEST(EditField, ExitCodes) {
  struct ExitCase {
    Key key;
    Options options;
    int code;
  };
  // Shift-Tab still leaves with -15 when only one of tabLeaves or extendedKeysLeave is off; the
  // next test covers both being off.
  const std::vector<ExitCase> cases = {
      {keys::kEnter, {}, 13},
      {keys::kEsc, {}, 27},
      {keys::kTab, {}, 9},
      {keys::kShiftTab, {}, -15},
      {keys::kShiftTab, {.tabLeaves = false}, -15},
      {keys::kShiftTab, {.extendedKeysLeave = false}, -15},
      {keys::kUp, {}, -72},
      {keys::kDown, {}, -80},
      {keys::kPgUp, {}, -73},
      {keys::kPgDn, {}, -81},
      {keys::F(1), {}, -59},
      {keys::F(10), {}, -68},
      {keys::F(11), {}, -133},
      {keys::F(12), {}, -134},
      {keys::kCtrlHome, {}, -119},
      {keys::Alt('X'), {}, -45},
      {keys::Ctrl('E'), {}, -72},
      {keys::Ctrl('X'), {}, -80},
      {keys::Ctrl('R'), {}, -73},
      {keys::Ctrl('C'), {}, -81},
      {Key{0xE0, 72}, {}, -72},  // grey Up of an enhanced keyboard
  };
  // No exit key may change the text or beep. Each case queues just the one key, so the check on
  // pending keys in Edit confirms the key ended the edit.
  for (const ExitCase& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key.ascii) + "/" + std::to_string(c.key.scan));
    const Result r = Edit(Pad("ABC"), 3, {c.key}, c.options);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.text, Pad("ABC"));
    EXPECT_EQ(r.beeps, 0);
  }
}

// With both switches off, Shift-Tab is rejected with a beep and the edit goes on, so the queued
// Esc is what ends it, with code 27.
TEST(EditField, ShiftTabBeepsWhenNeitherTabNorExtendedKeysLeave) {
  const Result r = Edit(Pad("ABC"), 3, {keys::kShiftTab, keys::kEsc},
                        {.tabLeaves = false, .extendedKeysLeave = false});
  EXPECT_EQ(r.code, 27);
  EXPECT_EQ(r.beeps, 1);
}

// The field is three wide, so typing "c" fills it and the editor returns kFilled at once. That
// leaves "d" unread in the queue and the text trimmed to exactly "abc".
TEST(EditField, LeaveWhenFullEndsWithCodeZero) {
  // The fourth key is never read.
  TestPc t;
  Prepare(t, {.leaveWhenFull = true}, 0);
  t.host.type("abcd");
  std::string text = Pad("", 3);
  int length = 0;
  EXPECT_EQ(EditField(t.scr, text, length, -1, false, kAttr), exitcode::kFilled);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(length, 3);
  EXPECT_EQ(t.host.pendingKeys(), 1u);

  // Any printable key ends a field that is already full, even a refused one.
  TestPc u;
  // Start 4 puts the cursor after the full text "abc". The '!' is refused by the letter class and
  // beeps once, yet the edit still ends with kFilled.
  Prepare(u, {.start = 4, .leaveWhenFull = true}, 3);
  u.host.type("!");
  text = "abc";
  length = 3;
  EXPECT_EQ(EditField(u.scr, text, length, charclass::kLetter, false, kAttr), exitcode::kFilled);
  EXPECT_EQ(Beeps(u.pc), 1);
}

// A text of size 0 has no cells to edit, so the editor returns kFilled without drawing anything or
// reading a key. No key is queued, so any read would have thrown.
TEST(EditField, EmptyFieldReturnsAtOnce) {
  TestPc t;
  Prepare(t, {}, 0);
  const std::string before = ScreenDump(t.pc);
  std::string text;
  int length = 0;
  // An unchanged screen dump shows that not even the fill was drawn.
  EXPECT_EQ(EditField(t.scr, text, length, -1, false, kAttr), exitcode::kFilled);
  EXPECT_EQ(ScreenDump(t.pc), before);
}

// No keys are queued, so the first key read throws. The screen and cursor are then checked as the
// editor left them while it waited.
TEST(EditField, DrawsTextFillAndCursorWhileEditing) {
  TestPc t;
  Prepare(t, {}, 3);
  std::string text = Pad("ABC");
  int length = 3;
  // The ten-cell field shows "ABC" and seven fill cells, all in kAttr. The eleventh cell is read
  // as well to prove that nothing is drawn past the width.
  EXPECT_THROW(EditField(t.scr, text, length, -1, false, kAttr), ScriptExhausted);
  EXPECT_EQ(t.text(kRow, kColumn, 11), "ABC" + std::string(7, kFill) + " ");
  for (int c = kColumn; c < kColumn + 10; ++c) EXPECT_EQ(t.attr(kRow, c), kAttr);
  // 0x07 is what the eleventh cell held before the edit, so the editor did not touch it.
  EXPECT_EQ(t.attr(kRow, kColumn + 10), 0x07);
  EXPECT_EQ(t.pc.cursorRow() + 1, kRow);
  EXPECT_EQ(t.pc.cursorColumn() + 1, kColumn + 3);
  EXPECT_TRUE(t.pc.cursorVisible());
}

TEST(EditField, CursorShapeFollowsTheInsertStateAndIsRestored) {
  struct ShapeCase {
    bool mono;
    bool insert;
    int start, end;
  };
  for (const ShapeCase c : {ShapeCase{false, false, 4, 7}, ShapeCase{false, true, 0, 7},
                            ShapeCase{true, false, 10, 13}, ShapeCase{true, true, 0, 13}}) {
    SCOPED_TRACE(std::string(c.mono ? "mono" : "colour") + (c.insert ? " insert" : " overwrite"));
    const auto prepare = [&c](TestPc& p) {
      p.pc.setMono(c.mono);
      Prepare(p, {.insert = c.insert}, 0);
      SetCursor(p.scr, {.visible = false, .firstLine = 6, .lastLine = 7});
    };
    // While editing.
    TestPc t;
    prepare(t);
    // The shape word is read from the BIOS data area after prepare and before editing, so the
    // check after Enter proves the editor puts back exactly what it found.
    const uint16_t saved = t.pc.wordAt(bda::kCursorShape);
    std::string text = Pad("");
    int length = 0;
    EXPECT_THROW(EditField(t.scr, text, length, -1, false, kAttr), ScriptExhausted);
    EXPECT_EQ(t.pc.cursorStart(), c.start);
    EXPECT_EQ(t.pc.cursorEnd(), c.end);
    EXPECT_TRUE(t.pc.cursorVisible());

    // After leaving.
    TestPc u;
    prepare(u);
    u.host.press(keys::kEnter);
    EXPECT_EQ(EditField(u.scr, text, length, -1, false, kAttr), 13);
    EXPECT_EQ(u.pc.wordAt(bda::kCursorShape), saved);
  }
}

// Starting from overwrite, Ctrl-V turns insert on, Ins turns it off and Ctrl-V turns it on again.
// Leaving must keep this insert state in the lock keys for the next field.
TEST(EditField, InsertStateCarriesOverToTheNextField) {
  TestPc t;
  Prepare(t, {.start = 1}, 3);
  t.host.press(keys::Ctrl('V'));
  t.host.press(keys::kIns);
  t.host.press(keys::Ctrl('V'));
  t.host.press(keys::kEnter);
  std::string text = Pad("ABC");
  int length = 3;
  EditField(t.scr, text, length, -1, false, kAttr);
  EXPECT_TRUE(GetLockKeys(t.scr).insert);
  // The low four bits of the BIOS shift flags hold the Shift, Ctrl and Alt state, and toggling
  // insert must leave them clear.
  EXPECT_EQ(t.pc.shiftFlags() & 0x0F, 0);
}

// The field starts at column 71 and is ten wide, so its last cell is column 80. Typing J into cell
// 10 fills the field. The cursor would then move to column 81, past the screen, but must stay on
// 80.
TEST(EditField, CursorStaysOnColumnEightyAtTheEndOfAFieldThere) {
  TestPc t;
  SetEditDefaults(t.scr, "\xB0", true, true, true);
  SetCursor(t.scr, {.row = 5, .column = 71});
  SetFieldKeys(t.scr, false, true);
  SetFieldEntry(t.scr, 10, false);
  std::string text = Pad("ABCDEFGHI");
  int length = 9;
  t.host.type("J");
  EXPECT_THROW(EditField(t.scr, text, length, -1, false, kAttr), ScriptExhausted);
  EXPECT_EQ(text, "ABCDEFGHIJ");
  EXPECT_EQ(t.text(5, 71, 10), "ABCDEFGHIJ");
  EXPECT_EQ(t.pc.cursorRow() + 1, 5);
  // No key ends the edit here, so the position is checked while the editor still waits with the
  // field full.
  EXPECT_EQ(t.pc.cursorColumn() + 1, 80);
}

// The first call sets '_' as the fill. The second passes an empty fill, which keeps '_', and its
// false switches off the beep for invalid keys.
TEST(EditField, FillCharacterComesFromTheDefaults) {
  TestPc t;
  Prepare(t, {}, 1);
  SetEditDefaults(t.scr, "_", true, true, true);
  SetEditDefaults(t.scr, "", true, false, true);  // keeps '_'
  t.host.press(keys::kTab);
  t.host.press(keys::kEnter);
  // Called after the keys are queued but before the edit, this makes Tab a key that does not
  // leave. Tab is therefore rejected, silently since the beep is off, and Enter ends the edit with
  // 13.
  SetFieldKeys(t.scr, false, false);
  std::string text = Pad("A", 4);
  int length = 1;
  EXPECT_EQ(EditField(t.scr, text, length, -1, false, kAttr), 13);
  EXPECT_EQ(t.text(kRow, kColumn, 4), "A___");
  EXPECT_EQ(Beeps(t.pc), 0);  // beep on invalid key is off
}

// ---- Masked fields ----

const std::string kPhoneMask = "(   )   -    ";

// text is the field as shown, with the mask's fixed characters. output gets only the user's
// characters, in mask order.
struct MaskedResult {
  std::string text;
  std::string output;
  int length = 0;
  int code = 0;
  int beeps = 0;
};

// Fixed mask characters are drawn in kFixedAttr and editable positions in kAttr.
MaskedResult EditMasked(std::string text, int length, std::string_view mask, std::string output,
                        const std::vector<Key>& keys, const Options& o = {}) {
  TestPc t;
  Prepare(t, o, length);
  for (Key k : keys) t.host.press(k);
  MaskedResult r;
  r.code = EditMaskedField(t.scr, text, length, mask, output, o.allowed, o.mustFill, kFixedAttr,
                           kAttr);
  r.text = text;
  r.output = output;
  r.length = length;
  r.beeps = Beeps(t.pc);
  EXPECT_EQ(t.host.pendingKeys(), 0u);
  return r;
}

// An empty field of the given width, typed into from its first position and
// left with Enter.
TEST(EditMaskedField, TypingFromTheStart) {
  // The field's width is the shorter of the text and the mask. On leaving, length becomes that
  // width. Output is overwritten only for as many cells as the field has editable positions, and
  // anything past those is kept. Untyped hash positions turn into zeros in both text and output.
  struct TypingCase {
    const char* name;
    int width;
    std::string_view mask;
    std::string output;  // as the caller sized and filled it
    std::string_view typed;
    std::string expectText, expectOutput;
    int expectLength;
  };
  // Worked example: in the second case, the 13-wide phone mask has ten editable cells. Typing
  // "555" writes "555" and seven spaces into those ten cells of the twelve-x output, leaving its
  // last two x's.
  const std::vector<TypingCase> cases = {
      {"ten digits fill the phone mask", 13, kPhoneMask, std::string(10, ' '), "5551234567",
       "(555)123-4567", "5551234567", 13},
      {"a partly filled field is padded on leaving", 13, kPhoneMask, std::string(12, 'x'), "555",
       "(555)   -    ", "555       xx", 13},
      {"hash positions become zeros", 5, "##-##", std::string(4, ' '), "1", "10-00", "1000", 5},
      {"hash does not restrict input", 5, "##-##", std::string(4, ' '), "ab", "ab-00", "ab00", 5},
      {"the width is the shorter of text and mask", 8, kPhoneMask, std::string(10, '?'),
       "12345678", "(123)456", "123456????", 8},
  };
  // Start 1 lies on the fixed '(' and the cursor moves on to the first editable position, as the
  // next test shows.
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MaskedResult r =
        EditMasked(std::string(c.width, ' '), 0, c.mask, c.output, Typed(c.typed), {.start = 1});
    EXPECT_EQ(r.text, c.expectText);
    EXPECT_EQ(r.output, c.expectOutput);
    EXPECT_EQ(r.length, c.expectLength);
    EXPECT_EQ(r.code, 13);
  }
}

// The phone field while it is edited, after the typed keys.
TEST(EditMaskedField, ShowsTheMaskAndTheCursorSkipsFixedCharacters) {
  // The cursor is 0-based within the field. After "555" it skips the fixed ')' and lands at 5, not
  // 4.
  struct ShownCase {
    std::string_view typed;
    std::string shown;
    int cursor;  // inside the field
  };
  // Untyped editable positions are drawn with the fill character. The fixed '(', ')' and '-' are
  // drawn from the mask.
  const std::string fill3(3, kFill), fill4(4, kFill);
  const ShownCase cases[] = {
      {"", "(" + fill3 + ")" + fill3 + "-" + fill4, 1},  // starts after the '('
      {"555", "(555)" + fill3 + "-" + fill4, 5},         // jumped over ')'
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + std::string(c.typed) + "\"");
    TestPc t;
    Prepare(t, {.start = 1}, 0);
    t.host.type(c.typed);
    std::string text(13, ' ');
    int length = 0;
    std::string output(10, ' ');
    EXPECT_THROW(EditMaskedField(t.scr, text, length, kPhoneMask, output, -1, false, kFixedAttr,
                                 kAttr),
                 ScriptExhausted);
    EXPECT_EQ(t.text(kRow, kColumn, 13), c.shown);
    EXPECT_EQ(t.pc.cursorColumn() + 1, kColumn + c.cursor);
    // Cells 0, 4 and 8 hold the mask's fixed characters. Cells 1 and 5 are the first editable
    // cells of two groups.
    for (int fixed : {0, 4, 8}) EXPECT_EQ(t.attr(kRow, kColumn + fixed), kFixedAttr) << fixed;
    for (int open : {1, 5}) EXPECT_EQ(t.attr(kRow, kColumn + open), kAttr) << open;
  }
}

// Every case uses the phone mask and a ten-'?' output, and leaves with length 13. For example, Del
// on the first '5' of "(555)123-4567" removes one user character. The remaining nine move left
// across the fixed characters, giving "(551)234-567 ", and the last cell is blanked.
TEST(EditMaskedField, EditingKeys) {
  struct MaskedCase {
    const char* name;
    std::string text;
    int length;
    std::vector<Key> keys;
    Options options;
    std::string expectText, expectOutput;
    int expectBeeps = 0;
  };
  const Key enter = keys::kEnter;
  // In "insert moves only the user's characters", the user characters "55512" become "955512" and
  // are laid back into the mask. The fixed '(', ')' and '-' stay where they are.
  const std::vector<MaskedCase> cases = {
      {"Backspace jumps back over the fixed character", std::string(13, ' '), 0,
       Typed("555", {keys::kBackspace, enter}), {.start = 1}, "(55 )   -    ", "55        "},
      {"Backspace then retype", std::string(13, ' '), 0,
       Typed("5551", {keys::kBackspace, keys::Char('9'), enter}), {.start = 1}, "(555)9  -    ",
       "5559      "},
      {"Backspace at the first editable position beeps", std::string(13, ' '), 0,
       {keys::kBackspace, enter}, {.start = 1}, "(   )   -    ", "          ", 1},
      {"Left skips fixed characters", std::string(13, ' '), 0,
       Typed("5551", {keys::kLeft, keys::kLeft, keys::Char('9'), enter}), {.start = 1},
       "(559)1  -    ", "5591      "},
      {"Left stops at the first editable position", Pad("(555)", 13), 5,
       {keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::Char('9'), enter},
       {.start = 6}, "(955)   -    ", "955       "},
      {"Home goes to the first editable position", "(555)123-4567", 13,
       {keys::kHome, keys::Char('9'), enter}, {.start = 14}, "(955)123-4567", "9551234567"},
      {"Right skips fixed characters", "(555)123-4567", 13,
       {keys::kRight, keys::kRight, keys::kRight, keys::Char('9'), enter}, {.start = 2},
       "(555)923-4567", "5559234567"},
      {"Del moves the user's characters across fixed ones", "(555)123-4567", 13,
       {keys::kDel, enter}, {.start = 2}, "(551)234-567 ", "551234567 "},
      {"Del at the last character", "(555)12      ", 7, {keys::kDel, enter}, {.start = 7},
       "(555)1  -    ", "5551      "},
      {"insert moves only the user's characters", "(555)12      ", 7, Typed("9"),
       {.start = 2, .insert = true}, "(955)512-    ", "955512    "},
      {"insert into a full mask drops silently", "(555)123-4567", 13, Typed("9"),
       {.start = 2, .insert = true}, "(555)123-4567", "5551234567"},
      {"typing past the last position beeps", "(555)123-4567", 13, Typed("9"), {.start = 14},
       "(555)123-4567", "5551234567", 1},
      {"fixed characters come from the mask", std::string(13, 'x'), 0, Typed("1"), {.start = 1},
       "(1  )   -    ", "1         "},
      {"Ctrl-End keeps the fixed characters", "(555)123-4567", 13, {keys::kCtrlEnd, enter},
       {.start = 3}, "(5  )   -    ", "5         "},
  };
  for (const MaskedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh ten-'?' output each time shows which cells the editor overwrote.
    const MaskedResult r = EditMasked(c.text, c.length, kPhoneMask, std::string(10, '?'), c.keys,
                                      c.options);
    EXPECT_EQ(r.text, c.expectText);
    EXPECT_EQ(r.output, c.expectOutput);
    EXPECT_EQ(r.length, 13);
    EXPECT_EQ(r.beeps, c.expectBeeps);
    EXPECT_EQ(r.code, 13);
  }
}

// Esc ends the edit with kEsc, and the field is redrawn without fill. Typed "12" fills the two
// hash positions before the blank. The blank mask position stays a space, and the untyped hashes
// after it become zeros.
TEST(EditMaskedField, RedrawnWithoutFillOnLeaving) {
  TestPc t;
  Prepare(t, {.start = 1}, 0);
  t.host.type("12");
  t.host.press(keys::kEsc);
  std::string text(5, ' ');
  int length = 0;
  std::string output(4, ' ');
  EXPECT_EQ(EditMaskedField(t.scr, text, length, "## ##", output, -1, false, kFixedAttr, kAttr),
            exitcode::kEsc);
  // The space at cell 2 comes from the mask, yet it is drawn in kAttr rather than kFixedAttr.
  EXPECT_EQ(t.text(kRow, kColumn, 5), "12 00");
  EXPECT_EQ(t.attr(kRow, kColumn + 2), kAttr);  // a blank mask position is editable
}

}  // namespace
}  // namespace travlex
