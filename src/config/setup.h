// The developer's setup screens: each writes one field of TRAVLEX.EXE.
#pragma once

#include "app/app.h"

namespace travlex {

void CompanySetup(App& app);  // "\SETCOMPANY"
void ColorSetup(App& app);    // "\SETCOLOR"
void HotkeySetup(App& app);   // "\SETHOTKEY"

}  // namespace travlex
