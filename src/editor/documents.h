// The document screen of the three free texts behind F4, F5 and F7.
#pragma once

#include <string_view>

#include "app/app.h"

namespace travlex {

// Loads `fileName` (a full DOS name), lets the tester edit it, saves it.
void DocumentScreen(App& app, std::string_view fileName, std::string_view title);

// Writes the text held unsaved (AppState::unsavedText) to its file, asking
// first when that file holds more lines than the text; 0 once it is saved
// (or none was held), -1 when the tester declined, else the error.
int SaveKeptText(App& app);

}  // namespace travlex
