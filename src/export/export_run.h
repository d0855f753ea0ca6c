// travlex-export: the developer's side of the reports.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace travlex {

// Runs the program on its arguments (without the program name). Markdown or
// JSON goes to `out`, every refused file as one line on `err` naming the file
// and the line. 0 when every file was a report, 1 when any was not (the
// others are still exported), 2 for wrong arguments.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace travlex
