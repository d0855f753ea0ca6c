/*
 * Reads and writes TESTER.DAT as text lines: one per tester answer, in form order, then the
 * submission counter. It also turns the counter between its text and an int16_t.
 */
#include "forms/tester_file.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/app.h"

namespace travlex {

void LoadTesterFile(App& app) {
  const auto lines = ReadTextLines(app.scr, app.dataFile("TESTER.DAT"));
  if (!lines) return;
  // Lines past the end of a short file read as empty, so their answers become blank and a missing
  // counter line gives 0.
  const auto line = [&](std::size_t k) { return k <= lines->size() ? (*lines)[k - 1] : std::string(); };
  for (std::size_t k = 1; k <= kTesterAnswerCount; ++k) app.tester.answers[k - 1] = line(k);
  app.SubmissionCounter = IntegerValue(line(kTesterAnswerCount + 1));
}

int SaveTesterFile(App& app) {
  std::vector<std::string> lines(app.tester.answers.begin(), app.tester.answers.end());
  lines.push_back(CounterText(app.SubmissionCounter));
  return WriteTextLines(app.scr, app.dataFile("TESTER.DAT"), lines);
}

// Leading blanks and a sign come first, then digits and a fraction, and the rest is ignored. "
// 2.5" gives 2, "3.5" gives 4, "40000" is held at 32767, and a blank text gives 0.
int16_t IntegerValue(std::string_view text) {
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
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double rounded = std::nearbyint(sign * value);
  constexpr double lo = std::numeric_limits<int16_t>::min();
  constexpr double hi = std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(rounded < lo ? lo : rounded > hi ? hi : rounded);
}

// A negative counter keeps its minus, any other takes a leading blank, and both end in a blank: 12
// gives " 12 " and -5 gives "-5 ".
std::string CounterText(int16_t counter) {
  const std::string digits = std::to_string(counter < 0 ? -static_cast<int>(counter) : counter);
  return (counter < 0 ? "-" : " ") + digits + " ";
}

}  // namespace travlex
