/*
 * Reads and writes the forms' .DAT answer files, one answer per line. PROGRAM.DAT is loaded into
 * app.state.programAnswers unless the held answers are marked unsaved. SaveProgramFile sets that
 * mark exactly when its write fails, so the next load keeps those answers instead of the older
 * file.
 */
#include "forms/dat_file.h"

#include "app/prompts.h"
#include "app/tester_file.h"

namespace travlex {

std::optional<std::vector<std::string>> ReadDatFile(App& app, std::string_view name, std::size_t count) {
  const LeadingLines file = ReadLeadingLines(app.scr, app.dataFile(name), count, kDatLineWidth);
  if (file.error) return std::nullopt;
  const std::vector<std::string_view> lines(file.lines.begin(), file.lines.end());
  std::vector<std::string> answers;
  for (std::size_t k = 1; k <= count; ++k) answers.emplace_back(DatLine(lines, k));
  return answers;
}

void TellUnwritten(App& app, std::string_view name, int error) {
  TellWhyUnwritten(app, app.dataFile(name), error);
  Notice(app, "Unable to write " + app.dataFile(name) + ": the answers are kept.");
}

void LoadProgramFile(App& app) {
  std::vector<std::string>& answers = app.state.programAnswers;
  if (!app.state.programUnsaved) {
    if (auto read = ReadDatFile(app, "PROGRAM.DAT", kProgramAnswerCount)) {
      answers = std::move(*read);
    } else if (!FileExists(app.scr, app.dataFile("PROGRAM.DAT"))) {
      answers.clear();
    }
  }
  // Whatever path was taken, the vector ends with exactly eleven entries, the added ones empty.
  answers.resize(kProgramAnswerCount);
}

int SaveProgramFile(App& app) {
  std::vector<std::string> lines = app.state.programAnswers;
  lines.resize(kProgramAnswerCount);
  const int error = WriteTextLines(app.scr, app.dataFile("PROGRAM.DAT"), lines);
  app.state.programUnsaved = error != 0;
  return error;
}

}  // namespace travlex
