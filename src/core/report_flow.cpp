#include "core/report_flow.h"

#include <limits>
#include <string>

#include "app/frame.h"
#include "app/prompts.h"
#include "app/tester_file.h"
#include "report/report.h"
#include "screen/window.h"

namespace travlex {
namespace {

void drawProgressWindow(App& app) {
  StandardBox(app, 10, 28, 11, 52);
  WriteAt(app.scr, "Creating ZEPT Report", 10, 30, app.colors.ColorWindow);
  WriteAt(app.scr, "Lines copied:", 11, 30, app.colors.ColorWindow);
}

std::string archiveName(const App& app) {
  return app.dataFile("ZEPT." + std::to_string(app.state.SubmissionCounter));
}

// A name is taken when something answers to it, even a file or directory
// that cannot be opened.
bool nameTaken(Screen& s, const std::string& name) {
  const FileHandleResult f = FileOpen(s, name, 0, 4);
  if (f.error == 0) FileClose(s, f.handle);
  return f.error == 0 || f.error == doserr::kAccessDenied;
}

// Moves ZEPT.RPT to ZEPT.<counter> and stores the next counter. A number whose
// name is taken (the counter started again) is passed over, so no earlier
// report is replaced. False when the report could not be moved: building now
// would overwrite it.
bool archivePreviousReport(App& app) {
  Screen& s = app.scr;
  const std::string report = app.dataFile("ZEPT.RPT");
  if (!FileExists(s, report)) return true;
  LoadTesterFile(app);
  constexpr int16_t kLast = std::numeric_limits<int16_t>::max();
  while (nameTaken(s, archiveName(app)) && app.state.SubmissionCounter < kLast) ++app.state.SubmissionCounter;
  if (FileRename(s, report, archiveName(app)) != 0) {
    Notice(app, "Unable to keep the previous ZEPT.RPT File");
    return false;
  }
  if (app.state.SubmissionCounter < kLast) ++app.state.SubmissionCounter;
  SaveTesterFile(app);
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
  }
  WaitSeconds(s, 2);
  if (AskYesNo(app, "Create another ZEPT REPORT? 'Y'es or 'N'o") || app.state.ResidentMode) {
    CopyPage(s, 2, 0);
    return;
  }
  ExitToDos(app, false);
}

}  // namespace travlex
