/*
 * Carries the program from its start to the endless key loop. StartUp refuses to run outside the
 * directory holding the executable, turns the command tail into a RunMode and reads the settings.
 * Setup modes go to their own screen, which ends the program; otherwise it notes which data files
 * exist, installs the resident part for /R and asks for any missing tester or program form.
 * ResumeTravlex rebuilds only the settings and enters MainLoop at the menu. MainLoop finds each
 * key's row in kKeyTable through rowFor, and the action's Next value chooses between another key,
 * a redrawn menu and a pass through top().
 */
#include "core/startup.h"

#include <array>
#include <optional>

#include "app/frame.h"
#include "app/prompts.h"
#include "config/setup.h"
#include "core/leaving.h"
#include "core/main_menu.h"
#include "core/report_flow.h"
#include "editor/documents.h"
#include "forms/forms.h"
#include "app/help.h"
#include "resident/cycle.h"
#include "app/dos_shell.h"
#include "screen/field_editor.h"

namespace travlex {
namespace {

constexpr uint8_t kPlain = 0x07;

// Clears the screen, shows the message and ends with status 1, leaving the cursor visible on row 5
// below it.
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

// GetDir fills a 64-blank buffer and returns a count; only that many characters are kept as
// StartDir.
void recordStartDirectory(App& app) {
  std::string drive = " ";
  GetDrive(app.scr, drive);
  app.state.DataDrive = drive[0];
  std::string dir(64, ' ');
  app.state.StartDir = dir.substr(0, static_cast<std::size_t>(GetDir(app.scr, dir)));
}

// One table serves both RunModeOf, which matches the tail, and runSetup, which calls the screen,
// so a new switch needs only a new row.
struct SetupSwitch {
  std::string_view tail;
  RunMode mode;
  void (*screen)(App&);
};
constexpr std::array<SetupSwitch, 4> kSetupSwitches{{
    {"\\SETCOMPANY", RunMode::CompanySetup, CompanySetup},
    {"\\SETCOLOR", RunMode::ColorSetup, ColorSetup},
    {"\\SETDEVELOPER", RunMode::DeveloperSetup, InstructionEditor},
    {"\\SETHOTKEY", RunMode::HotkeySetup, HotkeySetup},
}};

// The setup screens end the program without touching the data files.
[[noreturn]] void runSetup(App& app, RunMode mode) {
  // The frame is drawn before the chosen screen, and only the row with a matching mode runs.
  MainFrame(app);
  for (const SetupSwitch& sw : kSetupSwitches) {
    if (sw.mode == mode) sw.screen(app);
  }
  EndProgram(0);
}

void showReceivedFrom(App& app) {
  SetBlink(app.scr, false);
  ClearScreen(app.scr, kPlain);
  WriteAt(app.scr, "Received from: " + app.cfg.ReceivedFromName, 3, 1, kPlain);
}

}  // namespace

// Example: the tail " /r " followed by CR gives "/R ": the blank is skipped, the letter lowered by
// 32 in code, and the text cut at CR with its trailing blank kept, so RunModeOf finds no /R and
// returns Normal.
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

// The normalized tail must equal a switch exactly; any other tail, the empty one included, is
// Normal.
RunMode RunModeOf(std::string_view tail) {
  const std::string t = NormalizedTail(tail);
  if (t == "/R") return RunMode::Resident;
  for (const SetupSwitch& sw : kSetupSwitches) {
    if (t == sw.tail) return sw.mode;
  }
  return RunMode::Normal;
}

namespace {
// The settings, colours and directories every run starts from.
void readSettings(App& app) {
  // ReadConfiguration overlays the built-in configuration, and InitColors must follow it so the
  // colours come from the values read.
  Screen& s = app.scr;
  app.cfg = BuiltInConfiguration();
  SetEditDefaults(s, "\xB0", true, true, true);
  ReadConfiguration(s, app.cfg);
  app.colors = InitColors(app.cfg);
  recordStartDirectory(app);
  s.blinkState = false;
}
}  // namespace

void StartUp(App& app) {
  Screen& s = app.scr;
  if (!FileExists(s, kExeName)) refuseForeignDirectory(app);
  const RunMode mode = RunModeOf(app.commandTail);
  app.state.ResidentMode = mode == RunMode::Resident;
  readSettings(app);
  // Setup modes leave here, before any data file is looked at.
  if (mode != RunMode::Normal && mode != RunMode::Resident) runSetup(app, mode);

  // Recorded once here; the forms below are shown only for files that were missing.
  app.state.testerFileFound = FileExists(s, app.dataFile("TESTER.DAT"));
  app.state.programFileFound = FileExists(s, app.dataFile("PROGRAM.DAT"));
  showReceivedFrom(app);
  if (app.state.ResidentMode) ResidentInstall(app);
  WaitTicks(s, 18);
  MainFrame(app);
  SplitCompanyBlock(app.cfg);
  if (!app.state.testerFileFound) TesterForm(app);
  if (!app.state.programFileFound) ProgramForm(app);
  app.state.SubmissionCounter = 1;
  app.state.editMaxChars = kEditMaxChars;
  app.state.editMaxLines = kEditMaxLines;
}

void RunTravlex(App& app) {
  StartUp(app);
  MainLoop(app);
}

// Skips the directory check, the forms and the received-from screen; with atMenu true, the loop
// opens on the menu without passing through top() first.
void ResumeTravlex(App& app) {
  readSettings(app);
  SplitCompanyBlock(app.cfg);
  app.state.ResidentMode = true;
  app.state.firstPopDown = true;
  app.state.SubmissionCounter = 1;
  ResumeAtPopUp(app);
  MainLoop(app, true);
}

// ---- Main loop ----

namespace {

// Key reads the next key on the same screen, Menu redraws frame and menu, and Top goes through
// top() before the menu.
enum class Next { Key, Menu, Top };
enum class Mode { Both, Normal, Resident };

// A row matches on ascii and, when given, on scan; mode limits it to one run mode, and available
// can refuse it, as the developer entry does while no questions are set.
struct KeyRow {
  uint8_t ascii;
  std::optional<uint8_t> scan;  // nullopt: any scan code
  Mode mode;
  bool (*available)(const App&);
  Next (*action)(App&);
};

bool always(const App&) { return true; }

bool developerQuestionsSet(const App& app) { return app.developerQuestionsSet(); }

Next help(App& app) {
  ClickSound(app);
  ShowHelp(app, app.state.ResidentMode ? "TSRMain" : "MainHelp");
  return Next::Key;
}

Next programForm(App& app) {
  ProgramForm(app);
  return Next::Key;
}

Next testerForm(App& app) {
  TesterForm(app);
  return Next::Key;
}

constexpr char kProblemFile[] = "PROBLEM.TMP", kProblemTitle[] = "Problem Information Report";
constexpr char kCorrectFile[] = "CORRECT.TMP", kCorrectTitle[] = "Corrective Action Information Report";
constexpr char kApplicFile[] = "APPLIC.TMP", kApplicTitle[] = "Application Recommendation Report";

template <const char* File, const char* Title>
Next document(App& app) {
  DocumentScreen(app, app.dataFile(File), Title);
  return Next::Key;
}

// Returns Menu rather than Key, so the menu is redrawn after the form.
Next developerForm(App& app) {
  DeveloperForm(app);
  return Next::Menu;
}

Next popDown(App&) { return Next::Top; }

// Nothing can be started while another program is interrupted.
Next noShell(App& app) {
  Notice(app, "No DOS shell while FERROLAN is popped up.");
  return Next::Key;
}

Next createReport(App& app) {
  CreateReportFlow(app);
  if (app.state.ResidentMode) AskStayResident(app);
  return Next::Top;
}

Next dosShell(App& app) {
  CopyPage(app.scr, 0, 2);
  const bool started = DosShell(app, app.scr.blinkState, app.state.StartDir, app.state.DataDrive);
  CopyPage(app.scr, 2, 0);
  if (!started) Notice(app, "The command interpreter could not be started.");
  return Next::Key;
}

Next exitToDos(App& app) {
  ExitToDos(app);
  return Next::Key;  // back to the work held unsaved
}

Next systemError(App& app) {
  if (!ReadyToLeave(app)) return Next::Key;
  ClearScreen(app.scr, kPlain);
  WriteAt(app.scr, "Error in system contact your test developer, thank you...", 1, 1, kPlain);
  SetCursor(app.scr, {.row = 2, .column = 1, .visible = true});
  EndProgram(1);
}

// The first row that matches a key acts on it; a key tied to the other mode
// falls through to the rows below.
const KeyRow kKeyTable[] = {
    {0, 59, Mode::Both, always, help},
    {0, 60, Mode::Both, always, programForm},
    {0, 61, Mode::Both, always, testerForm},
    {0, 62, Mode::Both, always, document<kProblemFile, kProblemTitle>},
    {0, 63, Mode::Both, always, document<kCorrectFile, kCorrectTitle>},
    {0, 65, Mode::Both, always, document<kApplicFile, kApplicTitle>},
    {0, 66, Mode::Both, developerQuestionsSet, developerForm},
    {0, 67, Mode::Resident, always, popDown},
    {0, 68, Mode::Resident, always, createReport},
    {27, std::nullopt, Mode::Resident, always, popDown},
    {0, 64, Mode::Normal, always, dosShell},
    {0, 64, Mode::Resident, always, noShell},
    {0, 67, Mode::Normal, always, exitToDos},
    {0, 68, Mode::Normal, always, createReport},
    // Refused while popped up: ending there would leave the interrupted
    // program and the resident part behind without a way back.
    {0, 14, Mode::Normal, always, systemError},
};

// Rows are tried in table order and the first full match wins. Example: in resident mode, scan 64
// skips the Normal dosShell row and reaches noShell.
const KeyRow* rowFor(const App& app, KeyRead key) {
  for (const KeyRow& row : kKeyTable) {
    if (row.ascii != key.ascii || (row.scan && *row.scan != key.scan)) continue;
    if (row.mode == Mode::Normal && app.state.ResidentMode) continue;
    if (row.mode == Mode::Resident && !app.state.ResidentMode) continue;
    if (!row.available(app)) continue;
    return &row;
  }
  return nullptr;
}

// With firstPopDown false, the screen is cleared and PopUpWait runs; otherwise PopDown runs.
// Normal mode does neither, and the flag is set afterwards in both modes.
void top(App& app) {
  if (app.state.ResidentMode) {
    if (!app.state.firstPopDown) {
      ClearScreen(app.scr, kPlain);
      PopUpWait(app);
    } else {
      PopDown(app);
    }
  }
  app.state.firstPopDown = true;
}

}  // namespace

void MainLoop(App& app, bool atMenu) {
  app.readyToLeave = ReadyToLeave;
  for (;;) {
    if (!atMenu) top(app);
    atMenu = false;
    Next next = Next::Menu;
    while (next == Next::Menu) {
      MainFrame(app);
      MainMenuScreen(app);
      do {
        // Pending keys are dropped before each read, so keys typed during an action are not taken
        // as commands.
        FlushKeys(app.scr);
        const KeyRead key = ReadKey(app.scr);
        const KeyRow* row = rowFor(app, key);
        next = row ? row->action(app) : Next::Key;
      } while (next == Next::Key);
    }
  }
}

}  // namespace travlex
