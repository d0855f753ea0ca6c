// The machinery every full-screen form runs on: a form is a table of fields,
// and one field step edits a field and says where the tester goes next.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace travlex::form {

// Where the form goes next: a field (its index in the form's table), the
// field itself, out of the form, or one of the form's own steps.
using Step = int;
inline constexpr Step kSame = -1;
inline constexpr Step kLeave = -2;
inline constexpr Step kNone = -3;       // no such way out
inline constexpr Step kFormStep = 1000;  // and above: handled by the form itself

enum class Kind {
  Text,    // free text, blank-padded
  Masked,  // typed into the free places of a mask
  Check,   // one letter out of a few ("X" or blank)
  Choice,  // a digit picked in a numbered window
};

// What is done to an answer right after its edit.
enum class AfterEdit { None, ProperCase, TrimPath };

// How a field's answer is shown when the form opens.
enum class Show {
  Value,    // the whole padded answer
  Trimmed,  // without its trailing blanks
  Named,    // the name of the chosen entry (choice fields)
  Hidden,   // only inside its window
};

// The inside of a framed one-row or list window.
struct Box {
  int top = 0, left = 0, bottom = 0, right = 0;
  std::string_view title;
  bool present() const { return top > 0; }
};

// A numbered list: the entries as the window lists them, and the names shown
// on the form when it opens and right after a choice (the two differ).
struct Choice {
  Box window;
  std::span<const std::string_view> entries;
  std::span<const std::string_view> openNames;
  std::span<const std::string_view> chosenNames;
};

struct Field {
  Step id = 0;  // its own index, so a table out of order fails to compile
  Kind kind = Kind::Text;
  std::string_view prompt;
  std::string_view help;
  int row = 0, column = 0;  // where it is edited (choices: where the value is)
  int answer = 0;           // index of the value it edits
  int width = 0;            // the answer's width when the form opens
  std::string_view mask;
  int classes = -1;
  bool upper = false;
  AfterEdit after = AfterEdit::None;
  bool wholeWidth = false;         // the editor counts every place, blanks too
  bool shell = false;              // F6 opens the DOS shell
  std::string_view accepted = "X ";  // the answers a check field takes
  bool shownAfterHelp = false;     // after F1 the answer is left on the form
  Box window;                      // edited in a window over the form
  const Choice* choice = nullptr;
  Show show = Show::Value;
  int showRow = 0, showColumn = 0;  // 0: where it is edited
  // Where each way out of the field leads.
  Step tab = kSame, enter = kSame, shiftTab = kSame;
  Step enterIfX = kNone;  // Enter on an "X" answer, when it leads elsewhere
  Step esc = kLeave;
  Step afterChoice = kNone;  // a digit chosen; kNone: as Enter
  Step afterHelp = kSame, afterShell = kSame, other = kSame;
};

struct Label {
  int row = 0, column = 0;
  std::string_view text;
};

// The one-row box at row 20 that names the form.
struct TitleBox {
  int left = 0, right = 0;
  std::string_view text;
};

struct FormDef {
  std::span<const Field> fields;
  std::span<const Label> labels;
  TitleBox title;
};

template <std::size_t N>
constexpr bool InOrder(const Field (&fields)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].id != static_cast<Step>(i)) return false;
  }
  return true;
}

struct FormRun;
using FormStep = Step (*)(FormRun&, Step);

// One opening of a form: its answers (the .DAT lines first, then any values
// the form keeps only while it is open) and its own steps.
struct FormRun {
  App& app;
  const FormDef& def;
  std::vector<std::string> values;
  FormStep ownStep = nullptr;
};

// Opening, before the answers are read: lock keys off, the click, the screen
// parked on page 2.
void BeginForm(App& app);
// Opening, once the answers are read: the cleared screen, every answer brought
// to its width, labels, values and the title box.
void DrawForm(FormRun& run);
// The field steps from `first` until the tester leaves the form.
void RunFields(FormRun& run, Step first);
// Leaving, once the file is written: the screen from before the form.
void EndForm(App& app);

// text followed by blanks, cut to width.
std::string Padded(std::string_view text, std::size_t width);
// text without its trailing blanks.
std::string Trimmed(std::string_view text);
// text on row 25, padded to 80, in ColorStatus.
void ShowPrompt(App& app, std::string_view text);
// F6 inside a form: the shell over the form, the form back afterwards.
void FormShell(App& app);

}  // namespace travlex::form
