/*
 * Drives the resident cycle. ResidentInstall configures the hotkey and screen file, refuses a
 * second copy and fills the line store. WaitForPopUp then loops: it sets up the swap file once,
 * restores the cursor, saves the state to ZEPT.000 and calls GoResident. AfterGoResident records
 * the interrupted program's page and cursor, ends the program on a load error, and rejects video
 * modes above 10 so the wait repeats. ResumeAtPopUp joins the same path when the kernel restarted
 * the program. app.state.popUp and kernelSetUp are the state shared across these steps.
 */
#include "resident/cycle.h"

#include <cmath>
#include <string>

#include "app/hotkey_names.h"
#include "app/prompts.h"
#include "machine/resident_port.h"
#include "screen/resident_calls.h"

namespace travlex {
namespace {

// Stored low byte first into every word of the line store except the first.
constexpr uint16_t kLineStoreFill = 0x7E77;
// Results of RemoveResident and GoResident that are handled by name.
constexpr int kRemovalRefused = 7;
constexpr int kNotEnoughMemory = 2;
// Modes above this make the pop-up wait again.
constexpr int kHighestUsableMode = 10;
constexpr uint8_t kPlain = 0x07;
constexpr int kLastRow = 25, kLastColumn = 80;

// 7 on a monochrome adapter, 3 on any other.
int PopUpVideoMode(const App& app) { return IsColorDisplay(app.scr) ? 3 : 7; }

// DataDrive 'C' gives "C:\ZEPT".
std::string DataDirectory(const App& app) { return std::string(1, app.state.DataDrive) + ":\\ZEPT"; }

void SetUpKernel(App& app) {
  // kernelSetUp is set by the first successful GoResident, so the swap file, sized by the
  // serialized state, is set up once.
  if (app.state.kernelSetUp) return;
  SetSwapFile(app.scr, app.dataFile("ZEPT"), SerializeAppState(app.state).size());
}

[[noreturn]] void EndWith(App& app, const std::string& message) {
  // The stored cursor is zero-based; one is added for the 1-based screen position.
  WriteAt(app.scr, message, app.state.popUp.cursorRow + 1, app.state.popUp.cursorColumn + 1, kPlain);
  EndProgram(1);
}

// What follows the return of GoResident; false when the interrupted
// program's screen cannot be used and TRAVLEX must wait again.
bool AfterGoResident(App& app, int result) {
  // Read before the result is checked, because the video mode below is needed on every path that
  // returns.
  const PopUpScreenState got = GetPopUpScreenState(app.scr);
  if (result == 0 || result == 1) {
    app.state.popUp.page = got.page;
    app.state.popUp.cursorRow = got.row - 1;
    app.state.popUp.cursorColumn = got.column - 1;
    app.state.popUp.cursorStart = got.cursorStart;
    app.state.popUp.cursorEnd = got.cursorEnd;
    // From now on SetUpKernel does nothing and SaveAndGoResident no longer passes first.
    app.state.kernelSetUp = true;
  } else if (result == kNotEnoughMemory) {
    EndWith(app, "Not Enough Memory.  Program not loaded.");
  } else {
    // A nonnegative result gets a blank where a minus would stand: 5 gives "Error  5", -3 gives
    // "Error -3".
    const std::string n = result < 0 ? std::to_string(result) : " " + std::to_string(result);
    EndWith(app, "Zept Report Error " + n + " ..contact Ombrel Software.");
  }
  const int mode = got.videoMode;
  // Recorded even when rejected or switched, so PopDown can restore the interrupted program's
  // mode.
  app.state.popUp.videoMode = mode;
  if (mode > kHighestUsableMode) return false;
  if (mode != PopUpVideoMode(app)) SetVideoMode(app.scr, PopUpVideoMode(app));
  return true;
}

// Saves the state the next pop-up resumes from, then hands over to the kernel.
int SaveAndGoResident(App& app) {
  // Taken before saving, so GoResident learns whether this is the first hand-over.
  const bool first = !app.state.kernelSetUp;
  if (const int error = SaveAppState(app, app.dataFile(kStateFile)); error != 0) {
    // A failed save is only noted; TRAVLEX still goes resident.
    Notice(app, "ZEPT.000 could not be written: the next pop-up starts afresh.");
  }
  return GoResident(app.scr, first);
}

void WaitForPopUp(App& app) {
  for (;;) {
    SetUpKernel(app);
    SetCursor(app.scr, {.row = app.state.popUp.cursorRow + 1,
                        .column = app.state.popUp.cursorColumn + 1,
                        .visible = true});
    if (AfterGoResident(app, SaveAndGoResident(app))) return;
  }
}

// Text written where the cursor stands, as DOS writes it: wrapping after
// the last column, the screen scrolling up when a line follows the last row.
struct Teletype {
  Screen& s;
  int row, column;

  void newLine() {
    column = 1;
    if (row < kLastRow) {
      ++row;
      return;
    }
    // The last row scrolls: rows 2 to 25 are copied to rows 1 to 24 and row 25 is blanked, while
    // row stays 25.
    RestoreBox(s, SaveBox(s, 2, 1, kLastRow, kLastColumn), 1, 1, kLastRow - 1, kLastColumn);
    WriteAt(s, std::string(kLastColumn, ' '), kLastRow, 1, kPlain);
  }
  void write(std::string_view text) {
    for (char c : text) {
      // The wrap comes before the character that would fall past column 80, so a line ending
      // exactly at column 80 does not scroll until more text follows.
      if (column > kLastColumn) newLine();
      WriteAt(s, std::string(1, c), row, column++, kPlain);
    }
  }
};

}  // namespace

void ResidentInstall(App& app) {
  Screen& s = app.scr;
  // The hotkey's shift and scan values come from the configuration text, rounded to the nearest
  // integer.
  app.state.hotkeyShift = static_cast<uint8_t>(std::nearbyint(NumericValue(app.cfg.hotkeyShiftText)));
  app.state.hotkeyScan = static_cast<uint8_t>(std::nearbyint(NumericValue(app.cfg.hotkeyScanText)));
  const std::string hotkeyText = HotkeyDescription(app.cfg.HotkeyCode);
  SetResidentHotkey(s, app.cfg.HotkeyCode);
  SetScreenFile(s, app.dataFile("ZEPT.SCN"));
  app.state.popUp.cursorRow = 0;
  app.state.popUp.cursorColumn = 0;
  const int resident = CheckResident(s, DataDirectory(app), kResidentName, kResidentNumber);
  SetCursor(s, {.row = 4, .column = 1, .visible = true});
  // Any nonzero result means a copy is already resident; the cursor is moved below the message
  // before exiting with 1.
  if (resident != 0) {
    WriteAt(s, "ERROR: FERROLAN already in memory.", 4, 1, ColorAttr(12, 0));
    SetCursor(s, {.row = 5, .column = 1, .visible = true});
    EndProgram(1);
  }
  WriteAt(s, "FERROLAN is currently loaded in memory. The hotkey is:", 4, 1, ColorAttr(15, 0));
  WriteAt(s, hotkeyText, 5, 1, kPlain);
  const std::string fallback = FallbackHotkeyName(s);
  if (!fallback.empty()) WriteAt(s, "On this terminal press " + fallback + " instead.", 6, 1, kPlain);
  // Word 0 (bytes 0 and 1) is left as it was.
  for (int w = 1; w < kLineStoreWords; ++w) {
    app.state.lineStore[2 * w] = static_cast<uint8_t>(kLineStoreFill & 0xFF);
    app.state.lineStore[2 * w + 1] = static_cast<uint8_t>(kLineStoreFill >> 8);
  }
}

void PopUpWait(App& app) { WaitForPopUp(app); }

void PopDown(App& app) {
  // Undoes the switch made in AfterGoResident before the interrupted program continues.
  if (app.state.popUp.videoMode != PopUpVideoMode(app)) SetVideoMode(app.scr, app.state.popUp.videoMode);
  WaitForPopUp(app);
}

void ResumeAtPopUp(App& app) {
  const std::string error = LoadAppState(app, app.dataFile(kStateFile));
  if (!error.empty()) {
    // On refusal the flow continues as a resident start before its first pop-down.
    app.state.ResidentMode = true;
    app.state.firstPopDown = true;
    Notice(app, "ZEPT.000 was refused (" + error + "); starting afresh.", 0);
  }
  const PopUpScreenState got = GetPopUpScreenState(app.scr);
  // The saved status stands in for GoResident's result; an unusable screen falls back to waiting
  // for the next pop-up.
  if (!AfterGoResident(app, got.status)) WaitForPopUp(app);
}

void AskStayResident(App& app) {
  // Only "N" removes TRAVLEX; any other answer keeps it resident.
  if (Ask(app, "Should FERROLAN remain in memory? 'Y'es or 'N'o") == "N") RemoveFromMemory(app);
}

void RemoveFromMemory(App& app) {
  // A readyToLeave hook can veto the removal; without a hook removal proceeds.
  if (app.readyToLeave && !app.readyToLeave(app)) return;
  // Only a refusal is reported to the user.
  if (RemoveResident(app.scr) != kRemovalRefused) return;
  Screen& s = app.scr;
  // At the text position set before the last pop-down.
  Teletype out{s, app.state.popUp.cursorRow + 1, app.state.popUp.cursorColumn + 1};
  out.write("Unable to terminate at this time. Try later.");
  out.newLine();
  out.write("Press any key to continue ");
  SetCursor(s, {.row = out.row, .column = out.column, .visible = true});
  ReadKey(s);
}

}  // namespace travlex
