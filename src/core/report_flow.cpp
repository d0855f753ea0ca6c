#include "core/report_flow.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/prompts.h"
#include "app/tester_file.h"
#include "forms/dat_file.h"
#include "forms/dev_file.h"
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

// The number an archive name ZEPT.<n> carries (n in decimal, as archives
// are named), in any case of letters.
std::optional<int> archiveNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "ZEPT.";
  if (name.size() <= kPrefix.size()) return std::nullopt;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != kPrefix[i]) return std::nullopt;
  }
  std::string_view digits = name.substr(kPrefix.size());
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  // Only the name an archive gets: ZEPT.000 and ZEPT.001 are the swap files.
  if (digits != std::to_string(value)) return std::nullopt;
  return value;
}

// The highest number any report in \ZEPT already carries: in an archive's
// name or on the current report's number line.
std::optional<int> highestUsedNumber(App& app, std::optional<int16_t> current) {
  std::optional<int> highest = current;
  std::vector<std::string> names;
  if (DirectoryNames(app.scr, app.dataFile(""), names) != 0) names.clear();
  for (const std::string& name : names) {
    if (const auto n = archiveNumber(name)) highest = std::max(highest.value_or(*n), *n);
  }
  return highest;
}

// The first free archive number from the stored counter on, if one is left
// that still leaves a number for the new report.
std::optional<int16_t> freeArchiveNumber(App& app) {
  for (int16_t n = app.state.SubmissionCounter; n < kLastNumber; ++n) {
    if (!nameTaken(app.scr, archiveName(app, n))) return n;
  }
  return std::nullopt;
}

void tellOlder(App& app, std::string_view name) {
  Notice(app, "Unable to write " + std::string(name) + " File: the file on disk is older");
}

// Answers held after a failed write are stored before the report is built;
// the report takes them from memory either way.
void storeHeldAnswers(App& app) {
  if (app.state.programUnsaved && SaveProgramFile(app) != 0) tellOlder(app, "PROGRAM.DAT");
  if (StoreHeldDevAnswers(app) != 0) tellOlder(app, "DEV.DAT");
}

// How the new report was numbered.
struct Numbering {
  bool counterHeld = false;             // TESTER.DAT could not store the counter
  std::optional<int> previousArchived;  // the number ZEPT.RPT was archived under
};

// Moves ZEPT.RPT to the archive name of its own number (or, when that is
// unknown or taken, of the first free number from the counter on) and gives
// the new report a number above every number already used, so no two reports
// ever share one; with a consistent counter that is the counter plus one.
// The counter (with any held tester answers) is stored before the report
// moves; where it cannot be, the report still takes it from memory. Nothing,
// with a message naming the file, when the new report must not be built.
std::optional<Numbering> numberTheReport(App& app) {
  Screen& s = app.scr;
  const std::string report = app.dataFile("ZEPT.RPT");
  const int loaded = LoadTesterFile(app);
  if (loaded != 0 && loaded != doserr::kFileNotFound) {
    Notice(app, "Unable to read TESTER.DAT File");
    return std::nullopt;
  }
  const int16_t stored = app.state.SubmissionCounter;
  const bool hasReport = FileExists(s, report);
  const std::optional<int16_t> own = hasReport ? ReportSubmissionNumber(s, report) : std::nullopt;
  std::optional<int> highest = highestUsedNumber(app, own);
  std::optional<int16_t> archiveAs;
  int next = stored;
  if (hasReport) {
    archiveAs = own && *own < kLastNumber && !nameTaken(s, archiveName(app, *own)) ? own : freeArchiveNumber(app);
    if (archiveAs) highest = std::max(highest.value_or(*archiveAs), static_cast<int>(*archiveAs));
    next = stored + 1;
  }
  if (highest) next = std::max(next, *highest + 1);
  if ((hasReport && !archiveAs) || next > kLastNumber) {
    Notice(app, "No Submission Number left for a new ZEPT.RPT");
    return std::nullopt;
  }
  app.state.SubmissionCounter = static_cast<int16_t>(next);
  Numbering numbering;
  numbering.counterHeld = (next != stored || app.state.testerUnsaved) && SaveTesterFile(app) != 0;
  if (numbering.counterHeld) tellOlder(app, "TESTER.DAT");
  if (hasReport && FileRename(s, report, archiveName(app, *archiveAs)) != 0) {
    // The report keeps its name and its number; the counter goes back when
    // it can (a number skipped is harmless, one used twice is not).
    app.state.SubmissionCounter = stored;
    if (SaveTesterFile(app) != 0) app.state.SubmissionCounter = static_cast<int16_t>(next);
    Notice(app, "Unable to keep the previous ZEPT.RPT File");
    return std::nullopt;
  }
  if (hasReport) numbering.previousArchived = *archiveAs;
  return numbering;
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
  storeHeldAnswers(app);
  {
    // From reading the counter to storing the new report, one step for every
    // other copy: two reports made at once never share a number.
    const std::string tester = app.dataFile("TESTER.DAT");
    const FileLock lock(s, tester);
    if (lock.error()) {
      TellWhyUnwritten(app, tester, lock.error());
    } else if (const std::optional<Numbering> numbering = numberTheReport(app)) {
      // A number TESTER.DAT could not store is taken from memory, as held
      // answers are; only for this report, since the number alone is no
      // answer to ask about before leaving.
      const bool answersHeld = app.state.testerUnsaved;
      app.state.testerUnsaved = answersHeld || numbering->counterHeld;
      BuildReport(app, app.colors.ColorWindowHilite, app.colors.ColorWindow, app.cfg.companyLines[0],
                  app.cfg.DevLineCount, GetDateTime(s));
      app.state.testerUnsaved = answersHeld;
      StoreMarkdownTwin(app, numbering->previousArchived);
    }
  }
  WaitSeconds(s, 2);
  if (AskYesNo(app, "Create another ZEPT REPORT? 'Y'es or 'N'o") || app.state.ResidentMode) {
    CopyPage(s, 2, 0);
    return;
  }
  ExitToDos(app, false);
}

}  // namespace travlex
