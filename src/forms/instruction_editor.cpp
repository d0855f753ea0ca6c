// "\SETDEVELOPER": the developer picks one of the 20 instruction lines, types
// its text, and finally decides whether the lines go into TRAVLEX.EXE.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/config_layout.h"
#include "app/frame.h"
#include "app/prompts.h"
#include "forms/field_at.h"
#include "forms/forms.h"
#include "screen/field_editor.h"
#include "screen/window.h"

namespace travlex {
namespace {

constexpr std::size_t kWidth = layout::kInstructionWidth;
constexpr int kListTop = 5, kListBottom = 18, kListLeft = 17;
constexpr int kAskRow = 13;
constexpr int kLabelRow = 9, kEditRow = 10, kColumn = 2;

using Lines = std::array<InstructionRow, 20>;

// Line n's placeholder starts with "X" and the n-th capital letter.
bool holdsPlaceholder(const std::string& text, std::size_t n) {
  return text.size() >= 2 && text[0] == 'X' && text[1] == static_cast<char>('A' + n);
}

bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

void settleTexts(Lines& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& text = lines[i].text;
    if (holdsPlaceholder(text, i)) text.clear();
    text.resize(kWidth, ' ');
  }
}

std::vector<std::string> listEntries(const Lines& lines) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string number = std::to_string(i + 1);
    number.insert(0, 2 - number.size(), ' ');
    entries.push_back(number + " " + lines[i].text);
  }
  return entries;
}

void statusLine(App& app, std::string text) {
  text.resize(80, ' ');
  WriteAt(app.scr, text, 25, 1, app.colors.ColorStatus);
}

// The chosen entry, "" when the developer pressed Esc.
std::string pickLine(App& app, const Lines& lines) {
  MainFrame(app);
  statusLine(app, std::string(" Select item to modify. Use ") + '\x18' + '\x19' +
                      " keys and ENTER to select. ESC to quit.");
  const ColorRoles& c = app.colors;
  return PickList(app.scr, listEntries(lines), kListTop, kListLeft, kListBottom, c.ColorWindow, c.ColorWindow,
                  c.ColorBar, app.cfg.colorNumber[colornum::kWindowHiliteFore], "", -3);
}

std::string ask(App& app, std::string_view question, std::string keys) {
  return STATMSG(app.scr, question, keys, kAskRow, app.colors.ColorWindowHilite, app.colors.ColorWindow);
}

// While a line is free, new or changed text goes to the first line that was
// free before the edit and the chosen one is emptied; when all 20 are set,
// the chosen line takes the text.
void placeText(Lines& lines, std::size_t chosen, const std::string& text) {
  const auto firstFree =
      std::find_if(lines.begin(), lines.end(), [](const InstructionRow& row) { return isBlank(row.text); });
  if (firstFree == lines.end()) {
    lines[chosen].text = text;
    return;
  }
  lines[chosen].text.assign(kWidth, ' ');
  firstFree->text = text;
}

void editLine(App& app, Lines& lines, const std::string& selection) {
  // An entry is the number in two places, a blank and the line's 40 characters.
  const long number = DecimalValue(selection.substr(0, 3));
  if (number < 1 || number > static_cast<long>(lines.size())) return;
  const auto chosen = static_cast<std::size_t>(number - 1);
  WriteAt(app.scr, " Enter ZEPT TESTER instruction line.", 25, 1, app.colors.ColorStatus);
  WriteAt(app.scr, "Enter special zept tester instruction.", kLabelRow, kColumn, app.colors.ColorMain);
  std::string text = selection.substr(selection.size() - kWidth);
  const int exit = EditFieldAt(app, text, kEditRow, kColumn, false);
  WriteAt(app.scr, text, kEditRow, kColumn, app.colors.ColorMainHilite);
  if (exit == exitcode::kEsc) {
    lines[chosen].text.assign(kWidth, ' ');
  } else {
    placeText(lines, chosen, text);
  }
}

void saveLines(App& app) {
  const int error = WriteInstructionLines(app.scr, app.state.DataDrive, app.cfg);
  if (error == 0) return;
  TellWhyUnwritten(app, app.dataFile(kExeName), error);
  Notice(app, "Unable to write " + app.dataFile(kExeName) + ": nothing was saved.");
}

}  // namespace

void InstructionEditor(App& app) {
  Lines& lines = app.cfg.InstructionLine;
  settleTexts(lines);
  for (;;) {
    const std::string selection = pickLine(app, lines);
    MainFrame(app);
    if (ask(app, "'Q'uit or 'E'nter line.", "QqEe") == "Q") break;
    if (!selection.empty()) editLine(app, lines, selection);
  }
  if (ask(app, "Save changes? 'Y'es or 'N'o", "YyNn") == "Y") saveLines(app);
  ClearScreen(app.scr, ColorAttr(7, 0));
}

}  // namespace travlex
