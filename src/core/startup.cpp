#include "core/startup.h"

#include <array>
#include <optional>

#include "core/frame.h"
#include "core/main_menu.h"
#include "core/report_flow.h"
#include "help/help.h"
#include "resident/dos_shell.h"
#include "screen/field_editor.h"
#include "screen/window.h"

namespace travlex {
namespace {

constexpr uint8_t kPlain = 0x07;

void refuseForeignDirectory(App& app) {
  Screen& s = app.scr;
  ClearScreen(s, kPlain);
  Beep(s);
  WriteAt(s, " ERROR:", 1, 1, ColorAttr(15, 0));
  WriteAt(s, "You must operate TRAVLEX.EXE from the drive\\directory that contains ", 1, 9, kPlain);
  WriteAt(s, " TRAVLEX.EXE.", 2, 1, kPlain);
  SetCursor(s, {.row = 5, .column = 1, .visible = true});
  EndProgram(1);
}

void recordStartDirectory(App& app) {
  std::string drive = " ";
  GetDrive(app.scr, drive);
  app.DataDrive = drive[0];
  std::string dir(64, ' ');
  app.StartDir = dir.substr(0, static_cast<std::size_t>(GetDir(app.scr, dir)));
}

struct SetupSwitch {
  std::string_view tail;
  RunMode mode;
};
constexpr std::array<SetupSwitch, 4> kSetupSwitches{{
    {"\\SETCOMPANY", RunMode::CompanySetup},
    {"\\SETCOLOR", RunMode::ColorSetup},
    {"\\SETDEVELOPER", RunMode::DeveloperSetup},
    {"\\SETHOTKEY", RunMode::HotkeySetup},
}};

// The setup screens end the program without touching the data files.
[[noreturn]] void runSetup(App& app) {
  MainFrame(app);
  EndProgram(0);
}

void showReceivedFrom(App& app) {
  SetBlink(app.scr, false);
  ClearScreen(app.scr, kPlain);
  WriteAt(app.scr, "Received from: " + app.cfg.ReceivedFromName, 3, 1, kPlain);
}

}  // namespace

std::string NormalizedTail(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  std::string out;
  for (char c : tail.substr(start)) {
    if (c == '\r' || c == '\0') break;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return out;
}

RunMode RunModeOf(std::string_view tail) {
  const std::string t = NormalizedTail(tail);
  if (t == "/R") return RunMode::Resident;
  for (const SetupSwitch& sw : kSetupSwitches) {
    if (t == sw.tail) return sw.mode;
  }
  return RunMode::Normal;
}

void StartUp(App& app) {
  Screen& s = app.scr;
  if (!FileExists(s, kExeName)) refuseForeignDirectory(app);
  const RunMode mode = RunModeOf(app.commandTail);
  app.ResidentMode = mode == RunMode::Resident;
  app.cfg = BuiltInConfiguration();
  SetEditDefaults(s, "\xB0", true, true, true);
  ReadConfiguration(s, app.cfg);
  app.colors = InitColors(app.cfg);
  recordStartDirectory(app);
  s.blinkState = false;
  if (mode != RunMode::Normal && mode != RunMode::Resident) runSetup(app);

  app.testerFileFound = FileExists(s, app.dataFile("TESTER.DAT"));
  app.programFileFound = FileExists(s, app.dataFile("PROGRAM.DAT"));
  showReceivedFrom(app);
  WaitTicks(s, 18);
  MainFrame(app);
  SplitCompanyBlock(app.cfg);
  app.SubmissionCounter = 1;
  app.editMaxChars = kEditMaxChars;
  app.editMaxLines = kEditMaxLines;
}

void RunTravlex(App& app) {
  StartUp(app);
  MainLoop(app);
}

// ---- Main loop ----

namespace {

enum class Next { Key, Menu, Top };
enum class Mode { Both, Normal, Resident };

struct KeyRow {
  uint8_t ascii;
  std::optional<uint8_t> scan;  // nullopt: any scan code
  Mode mode;
  bool (*available)(const App&);
  Next (*action)(App&);
};

bool always(const App&) { return true; }

Next help(App& app) {
  ClickSound(app);
  ShowHelp(app, app.ResidentMode ? "TSRMain" : "MainHelp");
  return Next::Key;
}

Next popDown(App&) { return Next::Top; }

Next createReport(App& app) {
  CreateReportFlow(app);
  return Next::Top;
}

Next dosShell(App& app) {
  CopyPage(app.scr, 0, 2);
  const bool started = DosShell(app, app.scr.blinkState, app.StartDir, app.DataDrive);
  CopyPage(app.scr, 2, 0);
  if (!started) {
    std::string none;
    STATMSG(app.scr, "The command interpreter could not be started.", none, 18,
            app.colors.ColorWindowHilite, app.colors.ColorWindow, 36);
  }
  return Next::Key;
}

Next exitToDos(App& app) { ExitToDos(app); }

Next systemError(App& app) {
  ClearScreen(app.scr, kPlain);
  WriteAt(app.scr, "Error in system contact your test developer, thank you...", 1, 1, kPlain);
  SetCursor(app.scr, {.row = 2, .column = 1, .visible = true});
  EndProgram(1);
}

// The first row that matches a key acts on it; a key tied to the other mode
// falls through to the rows below.
const KeyRow kKeyTable[] = {
    {0, 59, Mode::Both, always, help},
    {0, 67, Mode::Resident, always, popDown},
    {0, 68, Mode::Resident, always, createReport},
    {27, std::nullopt, Mode::Resident, always, popDown},
    {0, 64, Mode::Normal, always, dosShell},
    {0, 67, Mode::Normal, always, exitToDos},
    {0, 68, Mode::Normal, always, createReport},
    {0, 14, Mode::Both, always, systemError},
};

const KeyRow* rowFor(const App& app, KeyRead key) {
  for (const KeyRow& row : kKeyTable) {
    if (row.ascii != key.ascii || (row.scan && *row.scan != key.scan)) continue;
    if (row.mode == Mode::Normal && app.ResidentMode) continue;
    if (row.mode == Mode::Resident && !app.ResidentMode) continue;
    if (!row.available(app)) continue;
    return &row;
  }
  return nullptr;
}

void top(App& app) {
  // Popping down and up again comes with the resident cycle.
  app.firstPopDown = true;
}

}  // namespace

void MainLoop(App& app) {
  for (;;) {
    top(app);
    Next next = Next::Menu;
    while (next == Next::Menu) {
      MainFrame(app);
      MainMenuScreen(app);
      do {
        FlushKeys(app.scr);
        const KeyRead key = ReadKey(app.scr);
        const KeyRow* row = rowFor(app, key);
        next = row ? row->action(app) : Next::Key;
      } while (next == Next::Key);
    }
  }
}

}  // namespace travlex
