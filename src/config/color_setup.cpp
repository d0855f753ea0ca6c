// "\SETCOLOR": a menu of the colour roles, each opening the colour selector;
// the fourteen numbers of ColorString are written back on leaving.
#include <array>
#include <cctype>
#include <string>

#include "app/prompts.h"
#include "config/color_selector.h"
#include "config/setup.h"
#include "config/setup_common.h"
#include "screen/window.h"

namespace travlex {
namespace {

using namespace colornum;

// The working copy: ColorString's fourteen numbers (1-based) and, at 0, the
// foreground of the invalid main text, which ColorString has no place for.
using Numbers = std::array<int, 15>;
constexpr int kMainInvalidFore = 0;

struct MenuEntry {
  int row;
  std::string_view text;
  char hotLetter;
  int hotColumn;
  std::string_view title;
  int foreground;  // numbers edited
  int background;
};
constexpr std::array<MenuEntry, 10> kMenu{{
    {5, "Main colors", 'M', 50, "Main Colors", kMainFore, kMainBack},
    {6, "maIn hilite colors", 'I', 52, "Hilited Main Colors", kMainHiliteFore, kMainBack},
    {7, "main inValid colors", 'V', 57, "Invalid Main Colors", kMainInvalidFore, kMainBack},
    {8, "Lite bar", 'L', 50, "Hilited Bar Colors", kBarFore, kBarBack},
    {9, "Help main colors", 'H', 50, "Help Colors", kHelpFore, kHelpBack},
    {10, "hElp hilite colors", 'E', 51, "Hilited Help Colors", kHelpHiliteFore, kHelpBack},
    {11, "Status line colors", 'S', 50, "Statusline Colors", kStatusFore, kStatusBack},
    {12, "Window main colors", 'W', 50, "Window Colors", kWindowFore, kWindowBack},
    {13, "wiNdow hilite colors", 'N', 52, "Hilited Window Colors", kWindowHiliteFore, kWindowBack},
    {14, "window invaliD colors", 'D', 63, "Invalid Window Colors", kWindowInvalidFore, kWindowBack},
}};
constexpr int kQuitRow = 16, kQuitColumn = 50;
constexpr int kMenuColumn = 50;
constexpr int kSaveQuestionRow = 13;

// The screen keeps the colours it started with; changes show in the selector only.
void drawScreen(App& app) {
  Screen& s = app.scr;
  const ColorRoles& c = app.colors;
  SetBlink(s, false);
  WindowArgs frame{.frame = 0,
                   .foreground = app.cfg.colorNumber[kMainFore],
                   .background = app.cfg.colorNumber[kMainBack],
                   .titleAttr = 0};
  WINDOW(s, 2, 2, 24, 79, frame);
  StatusPrompt(app, " Please make the selection from the hilighted letter.");
  StandardBox(app, 5, 49, 16, 71, " User ");
  for (const MenuEntry& e : kMenu) {
    WriteAt(s, e.text, e.row, kMenuColumn, c.ColorWindow);
    FillAttr(s, e.row, e.hotColumn, e.row, e.hotColumn, c.ColorBar);
  }
  WriteAt(s, "Quit", kQuitRow, kMenuColumn, c.ColorWindow);
  FillAttr(s, kQuitRow, kQuitColumn, kQuitRow, kQuitColumn, c.ColorBar);
}

const MenuEntry* entryFor(uint8_t ascii) {
  for (const MenuEntry& e : kMenu) {
    if (std::toupper(ascii) == e.hotLetter) return &e;
  }
  return nullptr;
}

bool leaves(uint8_t ascii) { return ascii == 'Q' || ascii == 'q' || ascii == 27 || ascii == 13; }

void choose(App& app, Numbers& numbers, const MenuEntry& e) {
  numbers[kMainInvalidFore] = 0;  // never stored: it starts at Black every time
  ColorSelector(app.scr, numbers[static_cast<std::size_t>(e.foreground)],
                numbers[static_cast<std::size_t>(e.background)], e.title);
}

// Two digits each, a leading zero below 10, in ColorString's order.
std::string colorStringOf(const Numbers& numbers) {
  std::string text;
  for (int i = 1; i <= 14; ++i) {
    const int n = numbers[static_cast<std::size_t>(i)];
    const std::string digits = (n >= 0 && n < 10 ? "0" : "") + std::to_string(n);
    text += digits.substr(digits.size() - 2);
  }
  return text;
}

}  // namespace

void ColorSetup(App& app) {
  Numbers numbers = app.cfg.colorNumber;
  for (;;) {
    drawScreen(app);
    FlushKeys(app.scr);
    const KeyRead key = ReadKey(app.scr);
    if (leaves(key.ascii)) break;
    if (const MenuEntry* e = key.ascii != 0 ? entryFor(key.ascii) : nullptr) choose(app, numbers, *e);
  }
  std::string keys = "YyNn";
  const std::string answer = STATMSG(app.scr, "Save changes? 'Y'es or 'N'o", keys, kSaveQuestionRow,
                                     app.colors.ColorWindowHilite, app.colors.ColorWindow);
  if (answer == "Y") {
    const std::string colors = colorStringOf(numbers);
    if (SaveExeField(app, app.cfg.colorStringPosition, colors)) app.cfg.ColorString = colors;
  }
  LeaveSetup(app);
}

}  // namespace travlex
