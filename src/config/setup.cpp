#include "config/setup.h"

namespace travlex {

// Placeholders until the setup screens are built.
void CompanySetup(App&) {}
void ColorSetup(App&) {}
void HotkeySetup(App&) {}

}  // namespace travlex
