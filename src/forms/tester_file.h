// TESTER.DAT: the tester form's answers, one per line, the submission counter last.
#pragma once

#include <string>
#include <vector>

namespace travlex {

struct App;

struct TesterData {
  std::vector<std::string> answers;  // in file order, without the counter line
};

// Reads DataDrive:\ZEPT\TESTER.DAT; sets SubmissionCounter from its last line.
// A missing file changes nothing.
void LoadTesterFile(App& app);
// Writes TESTER.DAT anew from the answers and SubmissionCounter; 0 or an error code.
int SaveTesterFile(App& app);

}  // namespace travlex
