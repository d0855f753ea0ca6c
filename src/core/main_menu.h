// The title window and the main menu.
#pragma once

#include <string_view>

#include "app/app.h"

namespace travlex {

// Column where a centred company line starts: 40 - half its length, a half
// rounded to the even neighbour.
int CentredColumn(std::string_view text);
void MainMenuScreen(App& app);

}  // namespace travlex
