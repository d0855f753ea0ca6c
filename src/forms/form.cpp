/*
 * Runs a form described by a table of fields. BeginForm parks the whole screen on page 2, DrawForm
 * pads each value to its field width and draws the labels, values and title, RunFields moves from
 * step to step until kLeave, and EndForm restores page 2. A step is an index into the field table;
 * kSame means the current field; steps from kFormStep up go to the run's own handler when it has
 * one. The key that ends a field selects the next step from that field's entries.
 */
#include "forms/form.h"

#include <algorithm>

#include "app/dos_shell.h"
#include "app/frame.h"
#include "app/help.h"
#include "app/prompts.h"
#include "screen/field_editor.h"
#include "screen/helpers.h"
#include "screen/window.h"

namespace travlex::form {
namespace {

// Check fields take only letters and spaces.
constexpr int kCheckClasses = charclass::kLetter | charclass::kSpace;
constexpr int kHelpKey = -59;
constexpr int kShiftTab = -15;
constexpr int kShellKey = -64;
constexpr int kTitleRow = 20;
constexpr uint8_t kTabScan = 15;
constexpr uint8_t kF1Scan = 59;
// The parked screens: the whole screen before the form, and the form under a window.
constexpr int kBeforeFormPage = 2;
constexpr int kUnderWindowPage = 3;

void openWindow(App& app, const Box& box) {
  // The screen under the window is parked on page 3 first, so closeWindow can restore it with one
  // copy back.
  CopyPage(app.scr, 0, kUnderWindowPage);
  StandardBox(app, box.top, box.left, box.bottom, box.right, std::string(box.title));
}

void closeWindow(App& app) { CopyPage(app.scr, kUnderWindowPage, 0); }

// Lets a table entry say kSame to stay on the field it belongs to.
Step resolve(Step to, Step self) { return to == kSame ? self : to; }

// A zero show position means the value is shown where it is edited.
int showRowOf(const Field& f) { return f.showRow ? f.showRow : f.row; }
int showColumnOf(const Field& f) { return f.showColumn ? f.showColumn : f.column; }

// The entry a choice answer names, 0 when it names none.
std::size_t chosenEntry(const Field& f, std::string_view value) {
  // "3" with four entries names entry 3, while "0", "12" and "5" with four entries name none;
  // f.choice must be set.
  if (value.size() != 1 || value[0] < '1' || value[0] > '9') return 0;
  const auto n = static_cast<std::size_t>(value[0] - '0');
  return n <= f.choice->entries.size() ? n : 0;
}

void showValue(FormRun& run, const Field& f) {
  const std::string& v = run.values[static_cast<std::size_t>(f.answer)];
  std::string shown;
  switch (f.show) {
    case Show::Value: shown = v; break;
    case Show::Trimmed: shown = Trimmed(v); break;
    case Show::Named:
      // A value that names no entry shows nothing.
      if (const std::size_t n = chosenEntry(f, v)) shown = f.choice->openNames[n - 1];
      break;
    case Show::Hidden: return;
  }
  // A value never runs on into the next row.
  const int column = showColumnOf(f);
  // At column 70 at most 11 characters fit, ending at column 80.
  shown.resize(std::min<std::size_t>(shown.size(), static_cast<std::size_t>(81 - column)));
  WriteAt(run.app.scr, shown, showRowOf(f), column, run.app.colors.ColorMainHilite);
}

void afterEdit(const Field& f, std::string& v) {
  switch (f.after) {
    case AfterEdit::None: break;
    case AfterEdit::ProperCase: ProperCase(v); break;
    case AfterEdit::TrimPath: v = Trimmed(v); break;
  }
}

// Edits the field once (prompt, window, editor, after-edit work, the value
// redrawn) and returns the exit code.
int editOnce(FormRun& run, const Field& f) {
  App& app = run.app;
  Screen& s = app.scr;
  std::string& v = run.values[static_cast<std::size_t>(f.answer)];
  ShowPrompt(app, f.prompt);
  if (f.window.present()) openWindow(app, f.window);
  // With wholeWidth, the value is padded or cut to the field width before editing.
  if (f.wholeWidth) v = Padded(v, static_cast<std::size_t>(f.width));
  int start = 1;
  int length = static_cast<int>(v.size());
  if (f.kind == Kind::Text) {
    // For a text value "ABC   ", the cursor starts at place 4, and unless the whole width is
    // edited the editor receives a length of 3.
    const int used = static_cast<int>(Trimmed(v).size());
    start = used + 1;
    if (!f.wholeWidth) length = used;
  }
  SetCursor(s, {.row = f.row, .column = f.column, .visible = true});
  const bool check = f.kind == Kind::Check;
  // Check answers are always entered in upper case.
  SetFieldKeys(s, f.upper || check, true);
  SetFieldEntry(s, start, false);
  int exit = 0;
  if (f.kind == Kind::Masked) {
    std::string typed(v.size(), ' ');
    exit = EditMaskedField(s, v, length, f.mask, typed, f.classes, false, app.colors.ColorMainHilite,
                           app.colors.ColorWindow);
  } else {
    exit = EditField(s, v, length, check ? kCheckClasses : f.classes, false, app.colors.ColorWindow);
  }
  afterEdit(f, v);
  // The value is redrawn after the after-edit step, so the field shows its final form.
  WriteAt(s, v, f.row, f.column, app.colors.ColorMainHilite);
  if (f.window.present()) closeWindow(app);
  if (f.after == AfterEdit::TrimPath) {
    // After a path is trimmed, 60 blanks clear its show position.
    WriteAt(s, std::string(60, ' '), showRowOf(f), showColumnOf(f), app.colors.ColorMainHilite);
  }
  return exit;
}

Step leadsTo(FormRun& run, const Field& f, Step self, int exit) {
  const std::string& v = run.values[static_cast<std::size_t>(f.answer)];
  switch (exit) {
    case kHelpKey:
      ShowHelp(run.app, f.help);
      if (f.shownAfterHelp) WriteAt(run.app.scr, v, f.row, f.column, run.app.colors.ColorMainHilite);
      return resolve(f.afterHelp, self);
    case exitcode::kTab: return resolve(f.tab, self);
    case exitcode::kEnter:
      // The enterIfX step is used only when it is set and the value is exactly "X".
      return resolve(f.enterIfX != kNone && v == "X" ? f.enterIfX : f.enter, self);
    case kShiftTab: return resolve(f.shiftTab, self);
    case exitcode::kEsc: return resolve(f.esc, self);
    case kShellKey:
      // Without f.shell, the shell key is handled like any other key.
      if (!f.shell) break;
      FormShell(run.app);
      return resolve(f.afterShell, self);
    default: break;
  }
  return resolve(f.other, self);
}

Step fieldStep(FormRun& run, const Field& f, Step self) {
  for (;;) {
    const int exit = editOnce(run, f);
    const std::string& v = run.values[static_cast<std::size_t>(f.answer)];
    // A letter a check field does not take is asked again at once, whatever key followed it.
    if (f.kind == Kind::Check && (v.size() != 1 || f.accepted.find(v[0]) == std::string_view::npos)) {
      continue;
    }
    return leadsTo(run, f, self, exit);
  }
}

void drawChoiceWindow(App& app, const Field& f) {
  const Choice& c = *f.choice;
  openWindow(app, c.window);
  int row = c.window.top;
  for (std::string_view entry : c.entries) {
    WriteAt(app.scr, entry, row++, c.window.left + 1, app.colors.ColorWindowHilite);
  }
  // The first column of the entry rows is painted in the bar color, one row for each entry.
  FillAttr(app.scr, c.window.top, c.window.left + 1, row - 1, c.window.left + 1, app.colors.ColorBar);
}

Step choiceStep(FormRun& run, const Field& f, Step self) {
  App& app = run.app;
  const Choice& c = *f.choice;
  ShowPrompt(app, f.prompt);
  drawChoiceWindow(app, f);
  SetCursor(app.scr, {.visible = false});
  for (;;) {
    const KeyRead k = ReadKey(app.scr);
    // Tab counts only when it comes with the Tab scan code; ascii 0 with that scan code is taken
    // as Shift-Tab.
    if (k.ascii == exitcode::kEnter || (k.ascii == exitcode::kTab && k.scan == kTabScan)) {
      closeWindow(app);
      return resolve(k.ascii == exitcode::kEnter ? f.enter : f.tab, self);
    }
    if (k.ascii == 0 && k.scan == kTabScan) {
      closeWindow(app);
      return resolve(f.shiftTab, self);
    }
    if (k.ascii == exitcode::kEsc) {
      closeWindow(app);
      return resolve(f.esc, self);
    }
    if (k.ascii == 0 && k.scan == kF1Scan) {
      ShowHelp(app, f.help);
      continue;
    }
    // Any other key is tried as an entry digit and ignored when it names no entry.
    const std::string digit(1, static_cast<char>(k.ascii));
    if (const std::size_t n = chosenEntry(f, digit)) {
      run.values[static_cast<std::size_t>(f.answer)] = digit;
      // The window is closed before the chosen name is written, because closing copies the parked
      // screen back over that area.
      closeWindow(app);
      WriteAt(app.scr, c.chosenNames[n - 1], showRowOf(f), showColumnOf(f), app.colors.ColorMainHilite);
      // afterChoice, when it is set, replaces the Enter step.
      return resolve(f.afterChoice != kNone ? f.afterChoice : f.enter, self);
    }
  }
}

}  // namespace

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::string Trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

void ShowPrompt(App& app, std::string_view text) {
  // The prompt goes on row 25, padded to 80 places so a shorter prompt fully covers a longer one.
  WriteAt(app.scr, Padded(text, 80), 25, 1, app.colors.ColorStatus);
}

void FormShell(App& app) {
  Screen& s = app.scr;
  // The form's own parked screens stay as they are: the shell gets its own copy.
  const CellBuffer form = SavePage(s, 0);
  const bool started = DosShell(app, s.blinkState, app.state.StartDir, app.state.DataDrive);
  // The form screen is restored before any notice, so the notice appears over the form.
  RestorePage(s, form, 0);
  if (!started) Notice(app, "The command interpreter could not be started.");
}

void BeginForm(App& app) {
  SetLockKeys(app.scr, LockKeys{});
  ClickSound(app);
  CopyPage(app.scr, 0, kBeforeFormPage);
}

void DrawForm(FormRun& run) {
  App& app = run.app;
  MainFrame(app);
  for (const Field& f : run.def.fields) {
    std::string& v = run.values[static_cast<std::size_t>(f.answer)];
    // Every value is padded or cut to its field width before anything draws or edits it.
    v = Padded(v, static_cast<std::size_t>(f.width));
  }
  for (const Label& l : run.def.labels) WriteAt(app.scr, l.text, l.row, l.column, app.colors.ColorMain);
  for (const Field& f : run.def.fields) showValue(run, f);
  const TitleBox& t = run.def.title;
  StandardBox(app, kTitleRow, t.left, kTitleRow, t.right);
  WriteAt(app.scr, t.text, kTitleRow, t.left + 1, app.colors.ColorWindow);
}

void RunFields(FormRun& run, Step first) {
  const auto count = static_cast<Step>(run.def.fields.size());
  Step step = first;
  while (step != kLeave) {
    // Without an ownStep, a step at or above kFormStep is checked as a field index like any other
    // step.
    if (step >= kFormStep && run.ownStep) {
      step = run.ownStep(run, step);
    } else if (step >= 0 && step < count) {
      const Field& f = run.def.fields[static_cast<std::size_t>(step)];
      step = f.kind == Kind::Choice ? choiceStep(run, f, step) : fieldStep(run, f, step);
    } else {
      step = kLeave;  // a way out the table does not name ends the form, with its file written
    }
  }
}

void EndForm(App& app) {
  // Brings back the screen parked by BeginForm and hides the cursor.
  CopyPage(app.scr, kBeforeFormPage, 0);
  SetCursor(app.scr, {.visible = false});
}

}  // namespace travlex::form
