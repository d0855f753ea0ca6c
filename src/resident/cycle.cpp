#include "resident/cycle.h"

namespace travlex {

// Placeholders until the resident mode is built: the menu stays up.
void ResidentInstall(App&) {}
void PopUpWait(App&) {}
void PopDown(App&) {}
void AskStayResident(App&) {}

}  // namespace travlex
