// The common full-screen background and the ways out of the program.
#pragma once

#include "app/app.h"

namespace travlex {

// Whole screen blank in ColorMain, cursor hidden, blinking off.
void MainFrame(App& app);
// 800 Hz for 0.2 ticks.
void ClickSound(App& app);
// Blinking back on, colour 7 on 0, cursor home and visible, screen cleared, end.
// Returns only when work is held unsaved and the tester goes back to it
// (App::readyToLeave).
void ExitToDos(App& app, bool click = true);

}  // namespace travlex
