// Before the program ends at the tester's request: work held unsaved (answers
// or a text whose file could not be written) is named, and the tester goes
// back to it, tries saving it again or leaves without it.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace travlex {

// The data files whose content is held only in memory, each with what it holds.
struct UnsavedWork {
  std::string file;
  std::string what;
};
std::vector<UnsavedWork> HeldUnsaved(const App& app);

// True when the program may end: nothing is unsaved, it has been saved now,
// or the tester leaves without it. Going back is the answer to Enter and Esc.
bool ReadyToLeave(App& app);

}  // namespace travlex
