/*
 * Reads DEV.DAT answers from raw bytes and writes the answers held after a failed write. A
 * successful write empties the held array, and an empty array is exactly what DevAnswersHeld
 * reports as nothing held.
 */
#include "forms/dev_file.h"

#include <algorithm>

#include "app/app.h"
#include "screen/screen.h"

namespace travlex {

DevAnswers DevAnswersFromBytes(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  DevAnswers answers;
  // Stops at the shorter of the array and the file's lines.
  for (std::size_t i = 0; i < answers.size() && i < lines.size(); ++i) answers[i] = std::string(lines[i]);
  return answers;
}

bool DevAnswersHeld(const App& app) {
  const DevAnswers& held = app.state.devAnswers;
  return std::any_of(held.begin(), held.end(), [](const std::string& a) { return !a.empty(); });
}

int StoreHeldDevAnswers(App& app) {
  if (!DevAnswersHeld(app)) return 0;
  const DevAnswers& held = app.state.devAnswers;
  const int error = WriteTextLines(app.scr, app.dataFile(kDevFileName), {held.begin(), held.end()});
  if (error == 0) app.state.devAnswers = {};
  return error;
}

}  // namespace travlex
