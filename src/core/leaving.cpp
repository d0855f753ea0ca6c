/*
 * Before the program ends, lists every piece of work held only in memory (tester, program and
 * developer answers, and a text whose file could not be written) and asks what to do with it. Each
 * pass saves the screen, shows the list in a box and asks the question, then restores the screen.
 * After an attempt to save again the loop repeats, so anything that still failed is listed once
 * more, and an empty list lets the program end.
 */
#include "core/leaving.h"

#include "app/prompts.h"
#include "app/tester_file.h"
#include "editor/documents.h"
#include "forms/dat_file.h"
#include "forms/forms.h"
#include "screen/window.h"

namespace travlex {
namespace {

constexpr int kListTop = 9, kListLeft = 20, kListRight = 59;
constexpr std::string_view kQuestion = "'G'o back to it, 'S'ave again or 'L'eave without it";
constexpr std::string_view kAnswers = "GgSsLl\r\x1b";

void showList(App& app, const std::vector<UnsavedWork>& work) {
  // The heading takes the top row and each item one row below it; for example, two items fill rows
  // 9 to 11.
  const int bottom = kListTop + static_cast<int>(work.size());
  StandardBox(app, kListTop, kListLeft, bottom, kListRight, " Not saved ");
  WriteAt(app.scr, "Held by TRAVLEX, not in its file:", kListTop, kListLeft + 1, app.colors.ColorWindowHilite);
  for (std::size_t i = 0; i < work.size(); ++i) {
    WriteAt(app.scr, work[i].file + " - " + work[i].what, kListTop + 1 + static_cast<int>(i), kListLeft + 1,
            app.colors.ColorWindow);
  }
}

// Each held piece written again; what still fails stays held and is told.
void saveAgain(App& app) {
  if (app.state.testerUnsaved) {
    if (const int e = SaveTesterAnswers(app)) TellWhyUnwritten(app, app.dataFile("TESTER.DAT"), e);
  }
  if (app.state.programUnsaved) {
    if (const int e = SaveProgramFile(app)) TellWhyUnwritten(app, app.dataFile("PROGRAM.DAT"), e);
  }
  if (DevAnswersUnsaved(app)) {
    if (const int e = SaveHeldDevAnswers(app)) TellWhyUnwritten(app, app.dataFile("DEV.DAT"), e);
  }
  // A copy is kept so the file name is still at hand for the notice after SaveKeptText has run.
  const std::string text = app.state.unsavedText;
  if (!text.empty()) {
    if (const int e = SaveKeptText(app); e > 0) TellWhyUnwritten(app, text, e);
  }
}

}  // namespace

std::vector<UnsavedWork> HeldUnsaved(const App& app) {
  std::vector<UnsavedWork> work;
  if (app.state.testerUnsaved) work.push_back({app.dataFile("TESTER.DAT"), "tester answers"});
  if (app.state.programUnsaved) work.push_back({app.dataFile("PROGRAM.DAT"), "program answers"});
  if (DevAnswersUnsaved(app)) work.push_back({app.dataFile("DEV.DAT"), "developer answers"});
  if (!app.state.unsavedText.empty()) work.push_back({app.state.unsavedText, "text"});
  return work;
}

bool ReadyToLeave(App& app) {
  for (;;) {
    const std::vector<UnsavedWork> work = HeldUnsaved(app);
    if (work.empty()) return true;
    const CellBuffer screen = SavePage(app.scr, 0);
    showList(app, work);
    // Enter and Esc are accepted as answers too; they fall through to the final return and count
    // as going back.
    const std::string answer = Ask(app, kQuestion, kAnswers);
    if (answer == "S") saveAgain(app);
    // The screen is restored before the answer is acted on, so the list is gone whichever way the
    // tester chose.
    RestorePage(app.scr, screen, 0);
    if (answer == "L") return true;
    if (answer != "S") return false;
  }
}

}  // namespace travlex
