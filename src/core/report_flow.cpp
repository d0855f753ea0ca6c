#include "core/report_flow.h"

#include <limits>
#include <string>

#include "core/frame.h"
#include "forms/tester_file.h"
#include "report/report.h"
#include "screen/window.h"

namespace travlex {
namespace {

constexpr int kQuestionRow = 18;
constexpr int kMessageTicks = 36;

std::string ask(App& app, std::string_view question) {
  std::string keys = "YyNn";
  return STATMSG(app.scr, question, keys, kQuestionRow, app.colors.ColorWindowHilite,
                 app.colors.ColorWindow);
}

void drawProgressWindow(App& app) {
  const auto& colour = app.cfg.colorNumber;
  WindowArgs box{.frame = 1, .foreground = colour[11], .background = colour[10], .explode = 0,
                 .shadow = -3, .titleAttr = colour[9]};
  WINDOW(app.scr, 10, 28, 11, 52, box);
  WriteAt(app.scr, "Creating ZEPT Report", 10, 30, app.colors.ColorWindow);
  WriteAt(app.scr, "Lines copied:", 11, 30, app.colors.ColorWindow);
}

std::string archiveName(const App& app) {
  return app.dataFile("ZEPT." + std::to_string(app.SubmissionCounter));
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
  while (nameTaken(s, archiveName(app)) && app.SubmissionCounter < kLast) ++app.SubmissionCounter;
  if (FileRename(s, report, archiveName(app)) != 0) {
    std::string noKeys;
    STATMSG(s, "Unable to keep the previous ZEPT.RPT File", noKeys, kQuestionRow,
            app.colors.ColorWindowHilite, app.colors.ColorWindow, kMessageTicks);
    return false;
  }
  if (app.SubmissionCounter < kLast) ++app.SubmissionCounter;
  SaveTesterFile(app);
  return true;
}

}  // namespace

void CreateReportFlow(App& app, const std::function<DateTime()>& clock) {
  Screen& s = app.scr;
  ClickSound(app);
  CopyPage(s, 0, 2);
  if (ask(app, "Are you sure? 'Y'es or 'N'o") == "N") {
    CopyPage(s, 2, 0);
    return;
  }
  drawProgressWindow(app);
  if (archivePreviousReport(app)) {
    BuildReport(app, app.colors.ColorWindowHilite, app.colors.ColorWindow, app.cfg.companyLines[0],
                app.cfg.DevLineCount, clock());
  }
  WaitSeconds(s, 2);
  if (ask(app, "Create another ZEPT REPORT? 'Y'es or 'N'o") == "Y" || app.ResidentMode) {
    CopyPage(s, 2, 0);
    return;
  }
  ExitToDos(app, false);
}

}  // namespace travlex
