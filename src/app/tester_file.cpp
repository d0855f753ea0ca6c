#include "app/tester_file.h"

#include <cmath>
#include <limits>
#include <vector>

#include "app/app.h"

namespace travlex {

std::string_view DatLine(const std::vector<std::string_view>& lines, std::size_t k) {
  // For example, a 20-line file asked for k = 34 gives an empty view, and k = 0 gives one too, so
  // callers never index out of range.
  return k >= 1 && k <= lines.size() ? lines[k - 1] : std::string_view{};
}

int16_t SubmissionCounterOf(const std::vector<std::string_view>& testerLines) {
  return IntegerValue(DatLine(testerLines, kTesterAnswerCount + 1));
}

int LoadTesterFile(App& app) {
  const LeadingLines file =
      ReadLeadingLines(app.scr, app.dataFile("TESTER.DAT"), kTesterAnswerCount + 1, kDatLineWidth);
  if (file.error) return file.error;
  // These views point into file.lines, which stays alive until the function returns.
  const std::vector<std::string_view> lines(file.lines.begin(), file.lines.end());
  // Answers that could not be written are newer than the file's.
  if (!app.state.testerUnsaved) {
    // A line missing from the file gives an empty answer.
    for (std::size_t k = 1; k <= kTesterAnswerCount; ++k) {
      app.state.tester.answers[k - 1] = std::string(DatLine(lines, k));
    }
  }
  // The counter is taken even while testerUnsaved keeps the held answers.
  app.state.SubmissionCounter = SubmissionCounterOf(lines);
  return 0;
}

int SaveTesterFile(App& app) {
  std::vector<std::string> lines(app.state.tester.answers.begin(), app.state.tester.answers.end());
  lines.push_back(CounterText(app.state.SubmissionCounter));
  const int error = WriteTextLines(app.scr, app.dataFile("TESTER.DAT"), lines);
  if (error == 0) app.state.testerUnsaved = false;
  return error;
}

int SaveTesterAnswers(App& app) {
  const std::string name = app.dataFile("TESTER.DAT");
  const FileLock lock(app.scr, name);
  if (lock.error()) {
    // The file was not touched, so the held answers stay marked as newer than the file.
    app.state.testerUnsaved = true;
    return lock.error();
  }
  const LeadingLines file = ReadLeadingLines(app.scr, name, kTesterAnswerCount + 1, kDatLineWidth);
  // If the re-read fails, the counter already in memory is the one written.
  if (file.error == 0) {
    app.state.SubmissionCounter =
        SubmissionCounterOf(std::vector<std::string_view>(file.lines.begin(), file.lines.end()));
  }
  const int error = SaveTesterFile(app);
  if (error) app.state.testerUnsaved = true;
  return error;
}

int16_t IntegerValue(std::string_view text) {
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double rounded = std::nearbyint(NumericValue(text));
  constexpr double lo = std::numeric_limits<int16_t>::min();
  constexpr double hi = std::numeric_limits<int16_t>::max();
  // For example, "70000" gives 32767, "2.5" gives 2, "3.5" gives 4 and "-2.5" gives -2.
  return static_cast<int16_t>(rounded < lo ? lo : rounded > hi ? hi : rounded);
}

double NumericValue(std::string_view text) {
  // Trailing text is ignored: "  -12.5x" gives -12.5, ".5" gives 0.5, and "abc" or "" gives 0.
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  double sign = 1;
  if (text[i] == '-' || text[i] == '+') sign = text[i++] == '-' ? -1 : 1;
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
    }
  }
  return sign * value;
}

std::string CounterText(int16_t counter) {
  // The value is widened to int before it is negated, so -32768 becomes "-32768 ".
  const std::string digits = std::to_string(counter < 0 ? -static_cast<int>(counter) : counter);
  return (counter < 0 ? "-" : " ") + digits + " ";
}

}  // namespace travlex
