// The application's side of the resident mode: installation, the wait for
// the first pop-up, the pop-downs, and the question after a report.
#pragma once

#include "app/app.h"

namespace travlex {

// Start-up in resident mode: refuses a second copy, shows the hotkey.
void ResidentInstall(App& app);
// The first pop-down: TRAVLEX goes resident; returns at the first pop-up.
void PopUpWait(App& app);
// Every later pop-down; returns at the next pop-up.
void PopDown(App& app);
// After a report in resident mode: stay in memory, or be removed.
void AskStayResident(App& app);

}  // namespace travlex
