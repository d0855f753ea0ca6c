// F10: confirm, keep the previous report under a numbered name, build the new
// one, and offer another (in the normal mode the way out of the program).
#pragma once

#include <functional>

#include "core/app.h"
#include "core/clock.h"

namespace travlex {

// `clock` gives the report's date and time. Returns, or in the normal mode
// ends the program when no other report is wanted.
void CreateReportFlow(App& app, const std::function<DateTime()>& clock = HostDateTime);

}  // namespace travlex
