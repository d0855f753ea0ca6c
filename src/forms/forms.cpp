#include "forms/forms.h"

namespace travlex {

// Placeholders until the forms are built: each leaves the screen as it was.
void ProgramForm(App&) {}
void TesterForm(App&) {}

}  // namespace travlex
