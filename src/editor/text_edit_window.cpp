/*
 * Runs a framed text editor over a record store until Esc or EndEdit. TextEditWindow draws the
 * window, turns never-written records into blank lines, and wraps the store, the line count and
 * the wrap flag in an Editor. Each round it redraws text and status and reads one key; KeyReader
 * turns that key into a character to type or a command, which perform looks up in kActions. The
 * cursor place from entry is restored, hidden, at the end.
 */
#include "editor/text_edit_window.h"

#include <array>
#include <optional>

#include "editor/text_editor.h"
#include "screen/key_map.h"
#include "screen/window.h"

namespace travlex {
namespace {

using editor::Editor;

// Bytes 32 to 126 and 128 upward are typed; control bytes and 127 go to key lookup.
bool isPrintable(uint8_t c) { return (c >= 32 && c <= 126) || c >= 128; }

// Frame styles 1 and 3 share one line character, 2 and 4 share another; 0 gives a blank and any
// other style a dot.
char frameLineChar(int frame) {
  switch (frame) {
    case 0: return ' ';
    case 1:
    case 3: return static_cast<char>(196);
    case 2:
    case 4: return static_cast<char>(205);
    default: return '.';
  }
}

struct KeyAction {
  KeyCommand command;
  void (*act)(Editor&);
};

// Flips the insert state kept with the lock keys rather than a flag in the Editor.
void toggleInsert(Editor& e) {
  LockKeys locks = GetLockKeys(e.s);
  locks.insert = !locks.insert;
  SetLockKeys(e.s, locks);
}
void toggleWrap(Editor& e) { e.wrap = !e.wrap; }
// The BIOS has toggled the Insert state itself; it is read before every key.
void insertKey(Editor&) {}

constexpr auto kActions = std::to_array<KeyAction>({
    {KeyCommand::Enter, editor::NewLine},
    {KeyCommand::Backspace, editor::RubOut},
    {KeyCommand::Delete, editor::DeleteChar},
    {KeyCommand::Tab, editor::NextTab},
    {KeyCommand::Left, editor::MoveLeft},
    {KeyCommand::Right, editor::MoveRight},
    {KeyCommand::Up, editor::MoveUp},
    {KeyCommand::Down, editor::MoveDown},
    {KeyCommand::PageUp, editor::PageUp},
    {KeyCommand::PageDown, editor::PageDown},
    {KeyCommand::Home, editor::LineStart},
    {KeyCommand::End, editor::LineEnd},
    {KeyCommand::TopOfWindow, editor::WindowTop},
    {KeyCommand::ScrollUp, editor::ScrollUp},
    {KeyCommand::ScrollDown, editor::ScrollDown},
    {KeyCommand::ToggleInsert, toggleInsert},
    {KeyCommand::ToggleWrap, toggleWrap},
    {KeyCommand::InsertKey, insertKey},
});

// A command with no row, None included, does nothing.
void perform(Editor& e, KeyCommand command) {
  for (const KeyAction& a : kActions) {
    if (a.command == command) {
      a.act(e);
      return;
    }
  }
}

// Prefix keys: the next character key is taken by its scan code. An
// extended key acts as usual and cancels a pending Ctrl-Q only.
class KeyReader {
 public:
  // The command for a key; nullopt for a printable character to type.
  std::optional<KeyCommand> commandFor(const KeyRead& k) {
    constexpr KeyUser kUser = KeyUser::TextEditor;
    // With a prefix pending, any key carrying a character is looked up under that prefix, and the
    // prefix is cleared either way.
    if (pending_ != KeyPrefix::None && k.ascii != 0) {
      const KeyCommand command = LookUpKey(kUser, pending_, k);
      pending_ = KeyPrefix::None;
      return command;
    }
    if (pending_ == KeyPrefix::CtrlQ) pending_ = KeyPrefix::None;
    if (k.ascii != 0 && isPrintable(k.ascii)) return std::nullopt;
    const KeyCommand command = LookUpKey(kUser, KeyPrefix::None, k);
    // A prefix command is only remembered; None is returned so the loop does nothing this round.
    if (const KeyPrefix p = PrefixOf(command); p != KeyPrefix::None) {
      pending_ = p;
      return KeyCommand::None;
    }
    return command;
  }

 private:
  KeyPrefix pending_ = KeyPrefix::None;
};

// Records never written hold zero bytes; the text shows them as blank lines.
void blankUnwritten(const TextWindow& w, RecordBlock& store, int count) {
  // Records 1 to count are read at width bytes each.
  std::string record(static_cast<std::size_t>(w.width), '\0');
  const std::string blank(record.size(), ' ');
  for (int n = 1; n <= count; ++n) {
    GetRecord(store, 0, n, record);
    if (record.find_first_not_of('\0') == std::string::npos) PutRecord(store, 0, n, blank);
  }
}

void drawWindow(Screen& s, TextWindow& w) {
  const ColorPair frame = SplitAttr(s, w.frameAttr);
  WindowArgs args{.frame = w.frame,
                  .foreground = frame.foreground,
                  .background = frame.background,
                  .explode = w.explode,
                  .shadow = w.shadow,
                  .titleAttr = w.titleColor,
                  .title = w.title,
                  .page = w.page};
  WINDOW(s, w.top, w.left, w.bottom, w.right, args);
  // Cleared after the first draw, so the explode setting applies only once per TextWindow.
  w.explode = 0;
}

}  // namespace

void TextEditWindow(Screen& s, TextWindow& w, RecordBlock& store, int& count, bool& wrap) {
  const CursorPlace entry = GetCursorPlace(s);
  drawWindow(s, w);
  blankUnwritten(w, store, count);

  Editor e{s, w, store, count, wrap};
  e.cursorRow = w.top;
  e.cursorCol = w.left;
  // Status indicators use the title colour on the frame's background.
  e.indicatorAttr = ColorAttr(w.titleColor, SplitAttr(s, w.frameAttr).background);
  e.lineChar = frameLineChar(w.frame);

  KeyReader keys;
  for (;;) {
    editor::DrawText(e);
    editor::DrawStatus(e);
    editor::ShowCursor(e);
    const KeyRead k = ReadKeyThreeButton(s);
    editor::HideCursor(e);
    const std::optional<KeyCommand> command = keys.commandFor(k);
    if (!command) {
      editor::TypeChar(e, k.ascii);
    } else if (*command == KeyCommand::Esc || *command == KeyCommand::EndEdit) {
      break;
    } else {
      perform(e, *command);
    }
  }
  SetCursor(s, {.row = entry.row, .column = entry.column, .visible = false});
}

}  // namespace travlex
