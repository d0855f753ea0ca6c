/*
 * Paints the title window and the main menu. MainMenuScreen centres up to four company lines with
 * CentredColumn and writes the fixed title lines. It then lists the ten entries one per row from
 * kMenuTop and recolours the key labels and any entry that cannot be used in the current state. It
 * only writes to the screen and reads no keys.
 */
#include "core/main_menu.h"

#include <array>

#include "app/prompts.h"
#include "screen/window.h"

namespace travlex {
namespace {

constexpr std::string_view kProgramLine = "Ferrolan, v3.01";
constexpr std::string_view kNoticeLine = "Copyright (C) 1993, 1994 Ombrel Software";
constexpr std::string_view kStatusLine =
    "             Select from the hilighted list to make your selection.             ";

struct MenuLine {
  std::string_view normal;
  std::string_view resident;  // empty: same text in both modes
};
constexpr std::array<MenuLine, 10> kMenu{{
    {"F1  - Help", ""},
    {"F2  - Program Information", ""},
    {"F3  - Tester Information", ""},
    {"F4  - Problem Description", ""},
    {"F5  - Corrective Action", ""},
    {"F6  - DOS Shell", ""},
    {"F7  - Program Recommendations", ""},
    {"F8  - Special Developer Info.", ""},
    {"F9  - Save Temp Files and Exit", "F9  - Save Files and Pop Down"},
    {"F10 - Create Report and Exit", "F10 - Create Report and Pop Down"},
}};
constexpr int kMenuTop = 13;
constexpr int kMenuColumn = 25;

}  // namespace

// Example: 7 characters give half 3, which is odd, so it becomes 4 and the column is 36; 5
// characters give half 2, kept, column 38; 6 give 3, column 37.
int CentredColumn(std::string_view text) {
  const int n = static_cast<int>(text.size());
  int half = n / 2;
  if (n % 2 == 1 && half % 2 == 1) ++half;  // x.5 goes to the even neighbour
  return 40 - half;
}

void MainMenuScreen(App& app) {
  Screen& s = app.scr;
  const ColorRoles& c = app.colors;
  StandardBox(app, 3, 10, 8, 68);
  for (int i = 0; i < 4; ++i) {
    const std::string& line = app.cfg.companyLines[i];
    if (!line.empty()) WriteAt(s, line, 3 + i, CentredColumn(line), c.ColorWindowHilite);
  }
  WriteAt(s, kProgramLine, 7, 28, c.ColorWindowHilite);
  WriteAt(s, kNoticeLine, 8, 14, c.ColorWindowHilite);

  StandardBox(app, 13, 20, 22, 60, " Zept Report Main Menu ");
  for (std::size_t i = 0; i < kMenu.size(); ++i) {
    const MenuLine& line = kMenu[i];
    const std::string_view text = app.state.ResidentMode && !line.resident.empty() ? line.resident : line.normal;
    WriteAt(s, text, kMenuTop + static_cast<int>(i), kMenuColumn, c.ColorWindow);
  }
  // Columns 25 to 27 of rows 13 to 22 hold the key labels of all ten entries.
  FillAttr(s, 13, 25, 22, 27, c.ColorBar);
  // Entry 5 sits on row 18 (13 + 5); while resident, its key only shows a notice.
  if (app.state.ResidentMode) WriteAt(s, kMenu[5].normal, 18, kMenuColumn, c.ColorWindowInvalid);
  // Row 20 is entry 7, whose key the main loop ignores until developer questions are set.
  if (!app.developerQuestionsSet()) FillAttr(s, 20, 25, 20, 55, c.ColorWindowInvalid);
  WriteAt(s, kStatusLine, 25, 1, c.ColorStatus);
}

}  // namespace travlex
