#include "core/report_flow.h"

#include <limits>
#include <optional>
#include <string>

#include "app/frame.h"
#include "app/prompts.h"
#include "app/tester_file.h"
#include "report/report.h"
#include "report/report_twin.h"
#include "screen/window.h"

namespace travlex {
namespace {

constexpr int16_t kLastNumber = std::numeric_limits<int16_t>::max();

void drawProgressWindow(App& app) {
  StandardBox(app, 10, 28, 11, 52);
  WriteAt(app.scr, "Creating ZEPT Report", 10, 30, app.colors.ColorWindow);
  WriteAt(app.scr, "Lines copied:", 11, 30, app.colors.ColorWindow);
}

std::string archiveName(const App& app, int16_t number) {
  return app.dataFile("ZEPT." + std::to_string(number));
}

// A name is taken when something answers to it, even a file, directory or
// link that cannot be opened.
bool nameTaken(Screen& s, const std::string& name) {
  const FileHandleResult f = FileOpen(s, name, 0, 4);
  if (f.error == 0) FileClose(s, f.handle);
  return f.error == 0 || f.error == doserr::kAccessDenied;
}

// The first free archive number from the stored counter on, if one is left
// that still leaves a number for the new report.
std::optional<int16_t> freeArchiveNumber(App& app) {
  for (int16_t n = app.state.SubmissionCounter; n < kLastNumber; ++n) {
    if (!nameTaken(app.scr, archiveName(app, n))) return n;
  }
  return std::nullopt;
}

// Moves ZEPT.RPT to ZEPT.<counter> and stores the next counter. A number whose
// name is taken (the counter started again) is passed over, so no earlier
// report is replaced. The counter is stored before the report moves, so a
// number that could not be stored is never used. False, with a message naming
// the file, when the new report must not be built.
bool archivePreviousReport(App& app) {
  Screen& s = app.scr;
  const std::string report = app.dataFile("ZEPT.RPT");
  if (!FileExists(s, report)) return true;
  const int loaded = LoadTesterFile(app);
  if (loaded != 0 && loaded != doserr::kFileNotFound) {
    Notice(app, "Unable to read TESTER.DAT File");
    return false;
  }
  const std::optional<int16_t> number = freeArchiveNumber(app);
  if (!number) {
    Notice(app, "No Submission Number left for a new ZEPT.RPT");
    return false;
  }
  const int16_t stored = app.state.SubmissionCounter;
  app.state.SubmissionCounter = static_cast<int16_t>(*number + 1);
  if (SaveTesterFile(app) != 0) {
    app.state.SubmissionCounter = stored;
    Notice(app, "Unable to write TESTER.DAT File");
    return false;
  }
  if (FileRename(s, report, archiveName(app, *number)) != 0) {
    // The report keeps its name and its number: the stored counter goes back
    // when it can (a number skipped is harmless, one used twice is not).
    app.state.SubmissionCounter = stored;
    if (SaveTesterFile(app) != 0) app.state.SubmissionCounter = static_cast<int16_t>(*number + 1);
    Notice(app, "Unable to keep the previous ZEPT.RPT File");
    return false;
  }
  return true;
}

}  // namespace

void CreateReportFlow(App& app) {
  Screen& s = app.scr;
  ClickSound(app);
  CopyPage(s, 0, 2);
  if (!AskYesNo(app, "Are you sure? 'Y'es or 'N'o")) {
    CopyPage(s, 2, 0);
    return;
  }
  drawProgressWindow(app);
  if (archivePreviousReport(app)) {
    BuildReport(app, app.colors.ColorWindowHilite, app.colors.ColorWindow, app.cfg.companyLines[0],
                app.cfg.DevLineCount, GetDateTime(s));
    StoreMarkdownTwin(app);
  }
  WaitSeconds(s, 2);
  if (AskYesNo(app, "Create another ZEPT REPORT? 'Y'es or 'N'o") || app.state.ResidentMode) {
    CopyPage(s, 2, 0);
    return;
  }
  ExitToDos(app, false);
}

}  // namespace travlex
