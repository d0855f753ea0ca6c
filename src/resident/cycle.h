// The application's side of the resident mode: installation, the wait for
// the first pop-up, the pop-downs, the question after a report, removal.
#pragma once

#include "app/app.h"

namespace travlex {

inline constexpr char kStateFile[] = "ZEPT.000";

// Start-up in resident mode: refuses a second copy, shows the hotkey.
void ResidentInstall(App& app);
// The first pop-down: TRAVLEX goes resident; returns at the first pop-up.
void PopUpWait(App& app);
// Every later pop-down; returns at the next pop-up.
void PopDown(App& app);
// The program started again by the kernel at a pop-up: the state saved at
// the last pop-down is read back and the pop-up goes on as if GoResident had
// returned. A damaged state is refused with a notice and the start-up state
// is kept.
void ResumeAtPopUp(App& app);
// After a report in resident mode: stay in memory, or be removed.
void AskStayResident(App& app);
// Returns only when the removal was refused.
void RemoveFromMemory(App& app);

}  // namespace travlex
