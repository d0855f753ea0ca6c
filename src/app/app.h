// The application context every screen above the screen layer works in: the
// screen it draws on, the settings read from the executable, the colour roles
// built from them, and the state record kept across a pop-down.
#pragma once

#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/config.h"
#include "screen/screen.h"

namespace travlex {

struct App {
  explicit App(const Screen& screen) : scr(screen) {}
  Screen scr;
  std::string commandTail;
  ConfigFields cfg;
  ColorRoles colors;
  AppState state;
  // Asked before the program ends at the tester's request, while work is
  // held unsaved; false when the tester goes back to it. Set at start-up.
  bool (*readyToLeave)(App&) = nullptr;

  // F8 is offered when the developer has set questions: DevLineCount above 0.
  bool developerQuestionsSet() const { return NumericValue(cfg.DevLineCount) > 0; }

  // DataDrive + ":\ZEPT\" + name: where every data file lives.
  std::string dataFile(std::string_view name) const {
    return std::string(1, state.DataDrive) + ":\\ZEPT\\" + std::string(name);
  }
};

}  // namespace travlex
