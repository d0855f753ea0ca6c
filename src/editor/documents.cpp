#include "editor/documents.h"

namespace travlex {

// Placeholder until the editor is built: leaves the screen as it was.
void DocumentScreen(App&, std::string_view, std::string_view) {}

}  // namespace travlex
