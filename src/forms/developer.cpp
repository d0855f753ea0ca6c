#include "forms/forms.h"

namespace travlex {

// Placeholders until the developer's screens are built.
void DeveloperForm(App&) {}
void InstructionEditor(App&) {}

}  // namespace travlex
