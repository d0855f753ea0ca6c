// F8: the tester answers the developer's questions one by one; the answers
// go to DEV.DAT.
#include <algorithm>
#include <optional>
#include <string>

#include "app/frame.h"
#include "app/help.h"
#include "app/prompts.h"
#include "forms/dev_file.h"
#include "forms/field_at.h"
#include "forms/forms.h"
#include "screen/field_editor.h"

namespace travlex {
namespace {

constexpr int kHeadingRow = 7, kInstructionRow = 9, kAnswerRow = 10, kColumn = 2;
constexpr std::size_t kQuestionWidth = 40;
constexpr int kShiftTab = -15, kF1 = -59;
constexpr std::string_view kStatus =
    " Developer specific information required. Use TAB and SHIFT TAB for next field. ";

// A count above kDevQuestionCount is cut down to it, and a negative one becomes 0, in which case
// DeveloperForm returns at once.
int questionCount(std::string_view devLineCount) {
  return std::clamp<int>(IntegerValue(devLineCount), 0, kDevQuestionCount);
}

// Blanks are dropped at both ends, so " 5 " shows as "5" in the heading.
std::string trimmedBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool anyAnswer(const DevAnswers& answers) {
  return std::any_of(answers.begin(), answers.end(), [](const std::string& a) { return !a.empty(); });
}

// Answers whose write failed wait in the state record (never empty then: a
// visited answer is 60 characters); otherwise the file holds the answers.
std::optional<DevAnswers> loadAnswers(App& app) {
  // Held answers from a failed write come before the file, so the file's older contents do not
  // replace them.
  if (anyAnswer(app.state.devAnswers)) return app.state.devAnswers;
  const std::string name = app.dataFile(kDevFileName);
  const LeadingLines file = ReadLeadingLines(app.scr, name, kDevQuestionCount, kDatLineWidth);
  // A missing file just means there are no answers yet.
  if (file.error == doserr::kFileNotFound) return DevAnswers{};
  if (file.error != 0) {
    // Writing over a file that could not be read would lose its answers.
    Notice(app, "Unable to read " + name + ".");
    return std::nullopt;
  }
  DevAnswers answers;
  // The file was asked for kDevQuestionCount lines, the size of the array; questions past the
  // lines read stay empty.
  std::copy(file.lines.begin(), file.lines.end(), answers.begin());
  return answers;
}

void saveAnswers(App& app, const DevAnswers& answers) {
  // The answers go into the state record before the write, so a failed write leaves them held for
  // a later try, and a successful one clears them.
  app.state.devAnswers = answers;
  if (const int error = SaveHeldDevAnswers(app)) {
    const std::string name = app.dataFile(kDevFileName);
    TellWhyUnwritten(app, name, error);
    Notice(app, "Unable to write " + name + ": the answers are kept until it can be.");
  }
}

void showQuestion(App& app, int c, std::string_view devLineCount) {
  Screen& s = app.scr;
  const std::string heading =
      "Special developer entry  " + std::to_string(c) + " of " + trimmedBlanks(devLineCount);
  WriteAt(s, heading, kHeadingRow, kColumn, app.colors.ColorMainHilite);
  // A shorter heading must not leave the tail of a longer one behind.
  const int after = kColumn + static_cast<int>(heading.size());
  // The blanks run from the end of the heading through column 80: a heading 31 characters long
  // ends at column 32, so 48 blanks fill columns 33 to 80.
  if (after <= 80) {
    WriteAt(s, std::string(static_cast<std::size_t>(81 - after), ' '), kHeadingRow, after, app.colors.ColorMain);
  }
  std::string question = app.cfg.InstructionLine[static_cast<std::size_t>(c - 1)].text;
  // The question is cut or padded to 40 places, so a shorter question fully covers the one shown
  // before it.
  question.resize(kQuestionWidth, ' ');
  WriteAt(s, question, kInstructionRow, kColumn, app.colors.ColorMain);
}

enum class Leave { No, Yes };
struct Move {
  int question;
  Leave leave;
};

Move moveAfter(App& app, int exitCode, int c, int n) {
  switch (exitCode) {
    case kF1:
      ShowHelp(app, "DEV" + std::to_string(c));
      return {c, Leave::No};
    case exitcode::kEnter:
      // Enter on the last question leaves the form; on any earlier question it moves to the next
      // one.
      return c == n ? Move{c, Leave::Yes} : Move{c + 1, Leave::No};
    case exitcode::kTab:
      // Tab wraps around: with n = 5, question 5 goes to question 1.
      return {c % n + 1, Leave::No};
    case kShiftTab:
      return {c == 1 ? n : c - 1, Leave::No};
    case exitcode::kEsc:
      // Esc leaves as well, and DeveloperForm still saves the answers after its loop.
      return {c, Leave::Yes};
    default:
      return {c, Leave::No};
  }
}

}  // namespace

bool DevAnswersUnsaved(const App& app) { return anyAnswer(app.state.devAnswers); }

int SaveHeldDevAnswers(App& app) {
  const DevAnswers& answers = app.state.devAnswers;
  const int error = WriteTextLines(app.scr, app.dataFile(kDevFileName), {answers.begin(), answers.end()});
  if (error == 0) app.state.devAnswers = {};
  return error;
}

void DeveloperForm(App& app) {
  const int n = questionCount(app.cfg.DevLineCount);
  if (n < 1) return;
  std::optional<DevAnswers> answers = loadAnswers(app);
  if (!answers) return;

  MainFrame(app);
  WriteAt(app.scr, kStatus, 25, 1, app.colors.ColorStatus);
  Move at{1, Leave::No};
  while (at.leave == Leave::No) {
    const int c = at.question;
    showQuestion(app, c, app.cfg.DevLineCount);
    std::string& answer = (*answers)[static_cast<std::size_t>(c - 1)];
    // Each visited answer is widened to 60 places, which is why held answers are never empty.
    answer.resize(kDevAnswerWidth, ' ');
    const int exit = EditFieldAt(app, answer, kAnswerRow, kColumn, true);
    // After editing, the answer is redrawn in the highlight color.
    WriteAt(app.scr, answer, kAnswerRow, kColumn, app.colors.ColorMainHilite);
    at = moveAfter(app, exit, c, n);
  }
  // Reached both after Enter on the last question and after Esc.
  saveAnswers(app, *answers);
}

}  // namespace travlex
