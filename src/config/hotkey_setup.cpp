// "\SETHOTKEY": the default hotkey of the resident mode, one of nine.
#include <string>

#include "app/config_layout.h"
#include "app/hotkey_names.h"
#include "app/prompts.h"
#include "config/setup.h"
#include "config/setup_common.h"

namespace travlex {
namespace {

constexpr int kFirstRow = 5;
constexpr int kColumn = 23;
constexpr int kKeyNameColumns = 2;
constexpr int kF1Scan = 59;

// The code the executable holds, or the one start-up read when it cannot be read.
std::string storedCode(App& app) {
  std::string code = ReadExeField(app, app.cfg.hotkeyPosition, layout::kHotkeyWidth).value_or(app.cfg.HotkeyCode);
  if (code == layout::kHotkeyPlaceholder) code = layout::kHotkeyDefault;
  return code;
}

void drawMenu(App& app, const std::string& code) {
  Screen& s = app.scr;
  const ColorRoles& c = app.colors;
  const int lastRow = kFirstRow + static_cast<int>(kHotkeyChoices.size()) - 1;
  for (std::size_t i = 0; i < kHotkeyChoices.size(); ++i) {
    const int row = kFirstRow + static_cast<int>(i);
    WriteAt(s, kHotkeyChoices[i].menuText, row, kColumn, c.ColorMain);
    if (kHotkeyChoices[i].code == code) {
      FillAttr(s, row, kColumn, row, kColumn + static_cast<int>(kHotkeyChoices[i].menuText.size()) - 1, c.ColorBar);
    }
  }
  FillAttr(s, kFirstRow, kColumn, lastRow, kColumn + kKeyNameColumns - 1, c.ColorBar);
  StatusPrompt(app, " Select the default hotkey for the TRAVLEX resident operation.");
}

// The code chosen with F1-F9 and confirmed; empty when the developer leaves with Esc.
std::string chosenCode(App& app) {
  for (;;) {
    const KeyRead key = ReadKey(app.scr);
    if (key.ascii == 27) return "";
    const int choice = key.scan - kF1Scan;
    if (key.ascii != 0 || choice < 0 || choice >= static_cast<int>(kHotkeyChoices.size())) continue;
    if (AskYesNo(app, "Is this correct? 'Y'es or 'N'o")) return std::string(kHotkeyChoices[static_cast<std::size_t>(choice)].code);
  }
}

}  // namespace

void HotkeySetup(App& app) {
  drawMenu(app, storedCode(app));
  const std::string code = chosenCode(app);
  if (!code.empty() && AskYesNo(app, "Save this entry? 'Y'es or 'N'o") &&
      SaveExeField(app, app.cfg.hotkeyPosition, code)) {
    app.cfg.HotkeyCode = code;
    app.cfg.hotkeyShiftText = code.substr(0, 3);
    app.cfg.hotkeyScanText = code.substr(3, 3);
  }
  LeaveSetup(app);
}

}  // namespace travlex
