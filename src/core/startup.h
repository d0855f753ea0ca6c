// From the program's start to the main loop, and the main loop itself.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace travlex {

enum class RunMode { Normal, Resident, CompanySetup, ColorSetup, DeveloperSetup, HotkeySetup };

// The command tail as DOS hands it over: leading blanks skipped, cut at CR or
// NUL, a-z in capitals, trailing blanks kept.
std::string NormalizedTail(std::string_view tail);
RunMode RunModeOf(std::string_view tail);

// Runs TRAVLEX; returns only by ProgramEnd.
[[noreturn]] void RunTravlex(App& app);
// The steps before the main loop, and the loop with its three entry points.
void StartUp(App& app);
// atMenu: enter at the menu, as a pop-up that resumed does.
[[noreturn]] void MainLoop(App& app, bool atMenu = false);
// The program started again at a pop-up: resumes from the saved state.
[[noreturn]] void ResumeTravlex(App& app);

}  // namespace travlex
