// F6: a command interpreter over TRAVLEX, back where it was after EXIT.
#pragma once

#include <string_view>

#include "app/app.h"

namespace travlex {

// Returns false when the command interpreter could not be started.
bool DosShell(App& app, bool blink, std::string_view startDir, char dataDrive);

}  // namespace travlex
