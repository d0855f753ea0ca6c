// What the setup screens share: the executable they change, the status line
// prompt and the screen they leave behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace travlex {

// width bytes of DataDrive:\ZEPT\TRAVLEX.EXE at a 1-based position; nullopt
// when the file cannot be opened or is too short.
std::optional<std::string> ReadExeField(App& app, int32_t position, std::size_t width);
// Rewrites one field of the executable in place. A failure changes nothing and
// is told for a moment; returns whether the field was written.
bool SaveExeField(App& app, int32_t position, std::string_view text);
// text on row 25, padded with blanks to the full width, in ColorStatus.
void StatusPrompt(App& app, std::string_view text);
// White on Black, the screen cleared: what a setup leaves on the terminal.
void LeaveSetup(App& app);

}  // namespace travlex
