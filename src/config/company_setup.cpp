// "\SETCOMPANY": the software company's four lines shown on the main menu.
#include <array>
#include <string>

#include "app/config_layout.h"
#include "app/prompts.h"
#include "config/setup.h"
#include "config/setup_common.h"
#include "screen/field_editor.h"
#include "screen/helpers.h"

namespace travlex {
namespace {

constexpr int kFirstRow = 10;
constexpr int kLabelColumn = 2;
constexpr int kTextColumn = 26;
// Each line shown and edited is 40 characters wide; the block is cut into four of these.
constexpr std::size_t kWidth = 40;
// A block that begins with this text is treated as four blank lines.
constexpr std::string_view kPlaceholder = "12345678";

struct CompanyField {
  std::string_view label;
  std::string_view prompt;
};
constexpr std::array<CompanyField, 4> kFields{{
    {"Software company name :", " Enter new software company name."},
    {"Software address      :", " Enter new software company street address."},
    {"Software address      :", " Enter new software company city, state, and zip information."},
    {"Software phone        :", " Enter new software company phone."},
}};

// Where the edit goes after a field is left: one of the four fields, the
// questions, or out without saving.
enum Step { kName, kStreet, kCity, kPhone, kQuestions, kLeave };

struct Route {
  int exitCode;
  std::array<Step, 4> to;  // from name, street, city, phone
};
constexpr int kShiftTab = -15;
// Tab moves to the next field and wraps from phone to name, and Shift+Tab moves back. Enter moves
// forward, but from the phone field it goes to the questions. Esc leaves from any field.
constexpr std::array<Route, 4> kRoutes{{
    {exitcode::kEsc, {kLeave, kLeave, kLeave, kLeave}},
    {exitcode::kTab, {kStreet, kCity, kPhone, kName}},
    {kShiftTab, {kPhone, kName, kStreet, kCity}},
    {exitcode::kEnter, {kStreet, kCity, kPhone, kQuestions}},
}};

Step nextStep(Step field, int exitCode) {
  for (const Route& r : kRoutes) {
    // field indexes the route, so it must be one of the four fields; editLines deals with
    // kQuestions and kLeave before it calls this.
    if (r.exitCode == exitCode) return r.to[field];
  }
  return field;  // any other way out edits the same field again
}

// One line being edited: its 40 characters and how many of them count.
struct Line {
  std::string text;
  int length = 0;
};

std::array<Line, 4> linesOf(std::string block) {
  if (block.compare(0, kPlaceholder.size(), kPlaceholder) == 0) block.assign(layout::kCompanyWidth, ' ');
  // Pads a short block with blanks or cuts a long one to the layout width before it is sliced.
  block.resize(layout::kCompanyWidth, ' ');
  std::array<Line, 4> lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].text = block.substr(i * kWidth, kWidth);
    // TrimmedLength is given a copy, which keeps the 40 characters of the line as they are.
    std::string trimmed = lines[i].text;
    lines[i].length = TrimmedLength(trimmed, 2);
  }
  return lines;
}

std::string blockOf(const std::array<Line, 4>& lines) {
  std::string block;
  for (const Line& line : lines) {
    // Only the characters that count are kept and the rest become blanks; for example, text "ACME
    // xyz" with length 4 is stored as "ACME" and 36 blanks.
    std::string text = line.text.substr(0, static_cast<std::size_t>(line.length));
    text.resize(kWidth, ' ');
    block += text;
  }
  return block;
}

void showLine(App& app, int index, const Line& line) {
  WriteAt(app.scr, line.text, kFirstRow + index, kTextColumn, app.colors.ColorMainHilite);
}

int editLine(App& app, int index, Line& line) {
  Screen& s = app.scr;
  StatusPrompt(app, kFields[static_cast<std::size_t>(index)].prompt);
  SetCursor(s, {.row = kFirstRow + index, .column = kTextColumn});
  SetFieldKeys(s, false, true);
  SetFieldEntry(s, line.length + 1, false);
  // EditField updates both text and length. Its exit code chooses the next step through nextStep.
  const int exit = EditField(s, line.text, line.length, -1, false, app.colors.ColorWindow);
  // Once the field is left, the line is redrawn in the main hilite colour.
  showLine(app, index, line);
  return exit;
}

// Edits until the lines are confirmed (true) or the developer leaves (false).
bool editLines(App& app, std::array<Line, 4>& lines) {
  Step step = kName;
  for (;;) {
    if (step == kLeave) return false;
    if (step == kQuestions) {
      if (AskYesNo(app, "Is this correct? 'Y'es or 'N'o")) return true;
      // Answering No starts the edit again at the name field.
      step = kName;
      continue;
    }
    step = nextStep(step, editLine(app, step, lines[step]));
  }
}

}  // namespace

void CompanySetup(App& app) {
  const int32_t position = app.cfg.companyPosition;
  // The bytes in the executable come first; the block read at start-up is used only when the file
  // cannot be read.
  std::array<Line, 4> lines =
      linesOf(ReadExeField(app, position, layout::kCompanyWidth).value_or(app.cfg.CompanyBlock));
  for (int i = 0; i < 4; ++i) {
    WriteAt(app.scr, kFields[static_cast<std::size_t>(i)].label, kFirstRow + i, kLabelColumn, app.colors.ColorMain);
    showLine(app, i, lines[static_cast<std::size_t>(i)]);
  }
  // cfg is changed only after a successful write, so memory keeps matching the executable.
  if (editLines(app, lines) && AskYesNo(app, "Save this entry? 'Y'es or 'N'o")) {
    const std::string block = blockOf(lines);
    if (SaveExeField(app, position, block)) app.cfg.CompanyBlock = block;
  }
  LeaveSetup(app);
}

}  // namespace travlex
