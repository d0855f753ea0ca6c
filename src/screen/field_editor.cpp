/*
 * Edits one line of text in place on the screen. The options set through SetEditDefaults,
 * SetFieldEntry and SetFieldKeys are kept in s.edit and apply to every later edit. EditField and
 * EditMaskedField wrap the caller's text and length in a Field, and run draws it, then reads keys
 * until an action yields an exit code. Each key is mapped through the key map to an Action, with
 * Ctrl-Q starting a two-key command; insert or overwrite follows the keyboard's Insert lock at
 * each keystroke. In masked fields the fixed characters are written into the text, the cursor
 * skips them, insert and delete shift only editable positions, and finishMasked pads the text and
 * copies the user's characters to output.
 */
#include "screen/field_editor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "screen/key_map.h"

namespace travlex {

void SetEditDefaults(Screen& s, std::string_view fill, bool extendedKeysLeave, bool beepOnInvalid,
                     bool beepWhenFull) {
  // Only the first character of fill is used.
  if (!fill.empty()) s.edit.fill = static_cast<uint8_t>(fill.front());
  s.edit.extendedKeysLeave = extendedKeysLeave;
  s.edit.beepOnInvalid = beepOnInvalid;
  s.edit.beepWhenFull = beepWhenFull;
}

void SetFieldEntry(Screen& s, int startPosition, bool leaveWhenFull) {
  s.edit.startPosition = startPosition;
  s.edit.leaveWhenFull = leaveWhenFull;
}

void SetFieldKeys(Screen& s, bool upperCase, bool tabLeaves) {
  s.edit.upperCase = upperCase;
  s.edit.tabLeaves = tabLeaves;
}

namespace {

enum class Action {
  Type, Backspace, Delete, InsPressed, ToggleInsert, Left, Right, Home, End,
  WordLeft, WordRight, ClearToEnd, Enter, Esc, Tab, Extended, Invalid, QuickPrefix
};

// What the field editor does with each command of the key map.
struct CommandAction {
  KeyCommand command;
  Action action;
  uint8_t scan = 0;  // Action::Extended: the cursor key the command stands for
};
// Searched in order by actionFor; a command missing here maps to nothing and falls through to the
// later checks in commandFor.
constexpr auto kActions = std::to_array<CommandAction>({
    {KeyCommand::Backspace, Action::Backspace},
    {KeyCommand::Delete, Action::Delete},
    {KeyCommand::InsertKey, Action::InsPressed},
    {KeyCommand::ToggleInsert, Action::ToggleInsert},
    {KeyCommand::Left, Action::Left},
    {KeyCommand::Right, Action::Right},
    {KeyCommand::Home, Action::Home},
    {KeyCommand::End, Action::End},
    {KeyCommand::WordLeft, Action::WordLeft},
    {KeyCommand::WordRight, Action::WordRight},
    {KeyCommand::ClearToEnd, Action::ClearToEnd},
    {KeyCommand::Enter, Action::Enter},
    {KeyCommand::Esc, Action::Esc},
    {KeyCommand::Tab, Action::Tab},
    {KeyCommand::PrefixQ, Action::QuickPrefix},
    // Cursor keys the field does not use leave it, Ctrl-E and the like as well.
    {KeyCommand::Up, Action::Extended, 72},
    {KeyCommand::Down, Action::Extended, 80},
    {KeyCommand::PageUp, Action::Extended, 73},
    {KeyCommand::PageDown, Action::Extended, 81},
});

constexpr uint8_t kShiftTabScan = 15;

struct Command {
  Action action;
  uint8_t scan = 0;  // for Action::Extended
};

std::optional<Command> actionFor(KeyCommand command) {
  for (const CommandAction& a : kActions) {
    if (a.command == command) return Command{a.action, a.scan};
  }
  return std::nullopt;
}

// Bytes 32 to 126 and 128 to 255 count as printable; control characters and 127 do not.
bool isPrintable(uint8_t c) { return (c >= 32 && c <= 126) || c >= 128; }

// After Ctrl-Q a key the prefix does not know is taken as a first key.
Command commandFor(const KeyRead& k, bool quick) {
  constexpr KeyUser kUser = KeyUser::FieldEditor;
  // The Ctrl-Q table is consulted only for keys with an ASCII code; if that lookup finds no
  // action, the key is handled as a plain one.
  if (quick && k.ascii != 0) {
    if (auto c = actionFor(LookUpKey(kUser, KeyPrefix::CtrlQ, k))) return *c;
  }
  // Printable keys are typed before the key map is consulted, so a map entry for a printable key
  // never takes effect.
  if (k.ascii != 0 && isPrintable(k.ascii)) return {Action::Type};
  if (auto c = actionFor(LookUpKey(kUser, KeyPrefix::None, k))) return *c;
  // An unmapped key with no ASCII code leaves the field with its own scan code.
  if (k.ascii == 0) return {Action::Extended, k.scan};
  // An unmapped control character only beeps.
  return {Action::Invalid};
}

// One edit in progress: the caller's field and where it stands on the screen.
struct Field {
  Screen& s;
  std::string& text;
  // Refers to the caller's length, which is updated as the user edits.
  int& length;
  int width;
  std::string_view mask;  // empty for a plain field
  // A bit set of character classes tested against CharClass; 0 ignores all typing.
  int allowed;
  bool mustFill;
  uint8_t attr;
  uint8_t fixedAttr;
  int row = 1, column = 1;  // origin, 1-based
  int cursor = 0;
  int insertShapeStart = 0, overwriteShapeStart = 0, shapeEnd = 0;
};

// Mask characters other than ' ' and '#' are fixed; a plain field has none.
bool isFixed(const Field& f, int p) {
  return !f.mask.empty() && f.mask[static_cast<std::size_t>(p)] != ' ' &&
         f.mask[static_cast<std::size_t>(p)] != '#';
}

// The first editable position at or after p (the width when none).
int editableFrom(const Field& f, int p) {
  while (p < f.width && isFixed(f, p)) ++p;
  return p;
}

// The nearest editable position below p, or nullopt when everything before p is fixed.
std::optional<int> editableBefore(const Field& f, int p) {
  for (int q = p - 1; q >= 0; --q) {
    if (!isFixed(f, q)) return q;
  }
  return std::nullopt;
}

char& at(Field& f, int p) { return f.text[static_cast<std::size_t>(p)]; }

void beepInvalid(Field& f) {
  if (f.s.edit.beepOnInvalid) Beep(f.s);
}

// Read from the lock keys each time, so a toggle made outside the editor is followed too.
bool insertOn(const Field& f) { return GetLockKeys(f.s).insert; }

void draw(Field& f) {
  const char fill = static_cast<char>(f.s.edit.fill);
  for (int p = 0; p < f.width; ++p) {
    const bool fixed = isFixed(f, p);
    // Positions at or past length show the fill character.
    const char ch = fixed ? f.mask[static_cast<std::size_t>(p)] : p < f.length ? at(f, p) : fill;
    WriteAt(f.s, std::string_view(&ch, 1), f.row, f.column + p, fixed ? f.fixedAttr : f.attr);
  }
}

void placeCursor(Field& f) {
  const int columns = f.s.pc.wordAt(bda::kColumns);
  int column = f.column + f.cursor;
  // A cursor just past the last screen column is pulled back onto it: a field ending at column 80
  // with the cursor at its width gives column 81, shown at 80.
  if (column == columns + 1) column = columns;
  SetCursor(f.s, {.row = f.row, .column = column});
}

void showShape(Field& f) {
  SetCursor(f.s, {.visible = true,
                  .firstLine = insertOn(f) ? f.insertShapeStart : f.overwriteShapeStart,
                  .lastLine = f.shapeEnd});
}

// Masked fields keep the cursor off the fixed characters.
void settle(Field& f) {
  // May move the cursor to the width when no editable position follows.
  if (!f.mask.empty()) f.cursor = editableFrom(f, f.cursor);
}

// Reads p - 1, so callers keep p at 1 or more.
bool isWordStart(Field& f, int p) { return at(f, p) != ' ' && at(f, p - 1) == ' '; }

// ---- Changing the text ----

std::vector<int> editablePositions(const Field& f, int from) {
  std::vector<int> positions;
  for (int p = from; p < f.width; ++p) {
    if (!isFixed(f, p)) positions.push_back(p);
  }
  return positions;
}

// Opens the cursor position for an inserted character; false when there is no room.
bool makeRoom(Field& f, int p) {
  if (f.length == f.width) return false;
  if (f.mask.empty()) {
    // Shifts the tail right: "ABC" with p 1 becomes "AABC", and the caller then writes at 1.
    for (int i = f.length; i > p; --i) at(f, i) = at(f, i - 1);
    ++f.length;
    return true;
  }
  // Only the user's characters move; the fixed ones keep their places.
  const std::vector<int> slots = editablePositions(f, p);
  // Counts the editable slots from p that hold user text. With mask "##-##", text "12-3" and
  // length 4, insertion at 0 gives slots {0,1,3,4} and a count of 3.
  const auto used = static_cast<std::size_t>(
      std::count_if(slots.begin(), slots.end(), [&](int q) { return q < f.length; }));
  if (used == slots.size()) return false;
  // Continuing that example, the slot shifts turn the text into "?1-23" and length becomes 5, so
  // the caller can write at 0.
  for (std::size_t j = used; j > 0; --j) at(f, slots[j]) = at(f, slots[j - 1]);
  f.length = std::max(f.length, slots[used] + 1);
  return true;
}

void deleteAt(Field& f, int p) {
  if (p >= f.length) return;
  if (f.mask.empty()) {
    for (int i = p; i < f.length - 1; ++i) at(f, i) = at(f, i + 1);
    // The vacated last position is blanked before length shrinks.
    at(f, f.length - 1) = ' ';
    --f.length;
    return;
  }
  const std::vector<int> slots = editablePositions(f, p);
  // Each later editable slot moves one step left; the last slot keeps its old character, which
  // ends up past the new length.
  for (std::size_t j = 1; j < slots.size(); ++j) at(f, slots[j - 1]) = at(f, slots[j]);
  const std::optional<int> last = editableBefore(f, f.length);
  const std::optional<int> before = last ? editableBefore(f, *last) : std::nullopt;
  // Length drops to one past the editable position before the last used one: "12-34" with length
  // 5, deleting at 0, gives "23-44" and length 4.
  f.length = before ? *before + 1 : 0;
}

void typeChar(Field& f, uint8_t ch) {
  const int p = f.cursor;
  // A cursor at the width means the field is full.
  if (p >= f.width) {
    if (f.s.edit.beepWhenFull) Beep(f.s);
    return;
  }
  if (f.allowed == 0) return;
  if ((CharClass(ch) & f.allowed) == 0) {
    beepInvalid(f);
    return;
  }
  if (insertOn(f)) {
    if (!makeRoom(f, p)) return;
  } else if (p >= f.length) {
    ++f.length;
  }
  at(f, p) = static_cast<char>(ch);
  f.cursor = p + 1;
  if (!f.mask.empty()) {
    settle(f);
    // Typing at 1 in "##-##" moves the cursor over '-' to 3 and makes length 3, so the fixed
    // character is counted.
    f.length = std::max(f.length, f.cursor);
  }
}

void backspace(Field& f) {
  if (f.cursor == 0) {
    beepInvalid(f);
    return;
  }
  // In a masked field Backspace jumps over fixed characters to the nearest editable one.
  const std::optional<int> to = f.mask.empty() ? f.cursor - 1 : editableBefore(f, f.cursor);
  if (!to) {
    beepInvalid(f);
    return;
  }
  f.cursor = *to;
  deleteAt(f, f.cursor);
}

// ---- Moving ----

void moveLeft(Field& f) {
  if (f.cursor == 0) return;
  if (f.mask.empty()) {
    --f.cursor;
  } else if (auto to = editableBefore(f, f.cursor)) {
    f.cursor = *to;
  }
}

void moveRight(Field& f) {
  // The cursor cannot move into the unfilled part past length.
  if (f.cursor >= f.length) return;
  ++f.cursor;
  settle(f);
}

void wordLeft(Field& f) {
  if (f.cursor == 0) return;
  int p = f.cursor - 1;
  while (p > 0 && !isWordStart(f, p)) --p;
  f.cursor = p;
  settle(f);
}

void wordRight(Field& f) {
  if (f.cursor >= f.length) return;
  int p = f.cursor + 1;
  while (p < f.length && !isWordStart(f, p)) ++p;
  f.cursor = p;
  settle(f);
}

void clearToEnd(Field& f) {
  if (f.cursor >= f.length) return;
  for (int p = f.cursor; p < f.length; ++p) {
    if (!isFixed(f, p)) at(f, p) = ' ';
  }
  // Only editable positions are blanked; length ends at the cursor.
  f.length = f.cursor;
}

// ---- The edit ----

std::optional<int> tryLeave(Field& f, int code) {
  // mustFill blocks every way out, Esc included, until length reaches the width.
  if (f.mustFill && f.length < f.width) {
    beepInvalid(f);
    return std::nullopt;
  }
  return code;
}

std::optional<int> leaveByExtendedKey(Field& f, uint8_t scan) {
  // When extendedKeysLeave is off, only Shift-Tab may leave, and only if Tab leaves.
  if (f.s.edit.extendedKeysLeave) return tryLeave(f, -scan);
  if (scan == kShiftTabScan && f.s.edit.tabLeaves) return tryLeave(f, -scan);
  beepInvalid(f);
  return std::nullopt;
}

std::optional<int> perform(Field& f, const Command& c, uint8_t ascii) {
  switch (c.action) {
    case Action::Type:
      typeChar(f, ascii);
      // leaveWhenFull leaves as soon as the field is full, without the mustFill check, since a
      // full field already meets it.
      if (f.s.edit.leaveWhenFull && f.length == f.width) return exitcode::kFilled;
      return std::nullopt;
    case Action::Backspace: backspace(f); break;
    case Action::Delete: deleteAt(f, f.cursor); break;
    // Only updates the cursor shape to the current Insert lock.
    case Action::InsPressed: showShape(f); break;
    case Action::ToggleInsert: {
      LockKeys locks = GetLockKeys(f.s);
      locks.insert = !locks.insert;
      SetLockKeys(f.s, locks);
      showShape(f);
      break;
    }
    case Action::Left: moveLeft(f); break;
    case Action::Right: moveRight(f); break;
    case Action::Home: f.cursor = 0; settle(f); break;
    case Action::End: f.cursor = f.length; settle(f); break;
    case Action::WordLeft: wordLeft(f); break;
    case Action::WordRight: wordRight(f); break;
    case Action::ClearToEnd: clearToEnd(f); break;
    case Action::Enter: return tryLeave(f, exitcode::kEnter);
    case Action::Esc: return tryLeave(f, exitcode::kEsc);
    case Action::Tab:
      if (f.s.edit.tabLeaves) return tryLeave(f, exitcode::kTab);
      beepInvalid(f);
      break;
    case Action::Extended: return leaveByExtendedKey(f, c.scan);
    case Action::Invalid: beepInvalid(f); break;
    // Never reached with this action: run consumes the prefix before perform is called.
    case Action::QuickPrefix: break;
  }
  return std::nullopt;
}

void begin(Field& f) {
  const bool mono = f.s.pc.byteAt(bda::kVideoMode) == 7;
  f.insertShapeStart = 0;
  f.overwriteShapeStart = mono ? 10 : 4;
  f.shapeEnd = mono ? 13 : 7;
  // The field's origin is the hardware cursor, converted from zero-based to 1-based.
  f.row = f.s.pc.cursorRow() + 1;
  f.column = f.s.pc.cursorColumn() + 1;
  // startPosition 0 and 1 both start at position 0; larger values are clamped to the width.
  f.cursor = std::clamp(f.s.edit.startPosition - 1, 0, f.width);
  if (!f.mask.empty()) {
    for (int p = 0; p < f.width; ++p) {
      if (isFixed(f, p)) at(f, p) = f.mask[static_cast<std::size_t>(p)];
    }
    settle(f);
  }
  draw(f);
  placeCursor(f);
  showShape(f);
}

int run(Field& f) {
  // The caller's cursor shape is put back in the BIOS data area on every exit.
  const uint16_t savedShape = f.s.pc.wordAt(bda::kCursorShape);
  begin(f);
  bool quick = false;
  for (;;) {
    KeyRead k = ReadKey(f.s);
    // Only a to z are raised to upper case.
    if (f.s.edit.upperCase && k.ascii >= 'a' && k.ascii <= 'z') {
      k.ascii = static_cast<uint8_t>(k.ascii - 32);
    }
    const Command c = commandFor(k, quick);
    // quick stays true for exactly the one key after Ctrl-Q.
    quick = c.action == Action::QuickPrefix;
    if (quick) continue;
    const std::optional<int> code = perform(f, c, k.ascii);
    // Redrawn even on the leaving key, so the screen shows the final text.
    draw(f);
    placeCursor(f);
    if (code) {
      f.s.pc.setWord(bda::kCursorShape, savedShape);
      return *code;
    }
  }
}

// Unfilled positions become blanks ('#' ones zeros); output gets the user's characters.
void finishMasked(Field& f, std::string& output) {
  std::size_t out = 0;
  for (int p = 0; p < f.width; ++p) {
    if (isFixed(f, p)) continue;
    // Unfilled '#' positions become '0' and the others become blanks; output takes the user's
    // characters in order until it is full.
    if (p >= f.length) at(f, p) = f.mask[static_cast<std::size_t>(p)] == '#' ? '0' : ' ';
    if (out < output.size()) output[out++] = at(f, p);
  }
  f.length = f.width;
  draw(f);
}

}  // namespace

int EditField(Screen& s, std::string& text, int& length, int allowed, bool mustFill, uint8_t attr) {
  Field f{s, text, length, static_cast<int>(text.size()), {}, allowed, mustFill, attr, attr};
  // A zero-width field returns at once, without drawing or reading a key.
  if (f.width == 0) return exitcode::kFilled;
  return run(f);
}

int EditMaskedField(Screen& s, std::string& text, int& length, std::string_view mask,
                    std::string& output, int allowed, bool mustFill, uint8_t fixedAttr,
                    uint8_t attr) {
  // The width is the shorter of text and mask.
  const auto width = static_cast<int>(std::min(text.size(), mask.size()));
  Field f{s, text, length, width, mask.substr(0, static_cast<std::size_t>(width)), allowed,
          mustFill, attr, fixedAttr};
  if (f.width == 0) return exitcode::kFilled;
  const int code = run(f);
  // Runs on every exit, Esc included.
  finishMasked(f, output);
  return code;
}

}  // namespace travlex
