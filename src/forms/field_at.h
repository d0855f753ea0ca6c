// One answer edited in place the way every form field is: cursor after the
// last non-blank character, Tab leaves, nothing has to be filled.
#pragma once

#include <string>

#include "app/app.h"

namespace travlex {

// Edits `text` (its length is the field width) at row, column in
// ColorWindow. Afterwards the text is what the editor kept, blank-padded to
// the width. Returns the exit code.
int EditFieldAt(App& app, std::string& text, int row, int column, bool upperCase, int classes = -1);

}  // namespace travlex
