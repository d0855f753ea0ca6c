// F10: confirm, keep the previous report under a numbered name, build the new
// one, and offer another (in the normal mode the way out of the program).
#pragma once

#include "app/app.h"

namespace travlex {

// Returns, or in the normal mode ends the program when no other report is wanted.
void CreateReportFlow(App& app);

}  // namespace travlex
