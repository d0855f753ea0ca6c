// TESTER.DAT: the tester form's 33 answers, one per line, the submission
// counter last.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travlex {

struct App;

inline constexpr int kTesterAnswerCount = 33;
// The .DAT readers keep no more of a line than this: no answer is wider
// than a screen row, and a huge file must not be read whole.
inline constexpr std::size_t kDatLineWidth = 80;

// The width the tester form pads each answer to, in file order (line 1 first).
inline constexpr std::array<int, kTesterAnswerCount> kTesterAnswerWidths = {
    40, 40, 40, 13, 1, 13, 1, 13, 1, 40, 20, 8,  3, 40, 1, 1, 4,
    40, 1,  40, 40, 10, 35, 1, 40, 1, 40, 1, 40, 1, 40, 1, 40};

struct TesterData {
  // answers[k - 1] is line k of TESTER.DAT, exactly as stored (blank-padded by
  // the form; masked answers with their mask characters; codes as one digit).
  std::array<std::string, kTesterAnswerCount> answers;
};

// Line k (1-based) of a .DAT file split into lines; empty past its end.
std::string_view DatLine(const std::vector<std::string_view>& lines, std::size_t k);
// The submission counter: line 34 of TESTER.DAT, read as a whole number.
int16_t SubmissionCounterOf(const std::vector<std::string_view>& testerLines);

// Reads DataDrive:\ZEPT\TESTER.DAT into app.tester and app.SubmissionCounter.
// Lines the file lacks come back empty (a missing counter line reads as 0).
// A file that does not exist or cannot be read changes nothing. While the
// answers held could not be written (testerUnsaved) only the counter is read.
// Returns 0 or the DOS error (2: no such file).
int LoadTesterFile(App& app);
// Writes TESTER.DAT anew from app.tester and app.SubmissionCounter; 0 or an
// error code. Once written the answers are saved (testerUnsaved false); a
// failure leaves testerUnsaved as it was, the answers being no newer.
[[nodiscard]] int SaveTesterFile(App& app);
// The tester's answers written the same way, with the counter the file holds
// at that moment (another copy may have advanced it since it was read); the
// read and the write are one step for other copies. A failure marks the
// answers held unsaved (testerUnsaved).
[[nodiscard]] int SaveTesterAnswers(App& app);

// A text read as a whole number the way numeric input reads one: leading
// blanks skipped, an optional sign, digits and a fraction, rounded to the
// nearest whole number (halves to the even one) and held to 16 bits; 0 when
// the text holds no number.
int16_t IntegerValue(std::string_view text);
// The same number before rounding ("  0.5" is 0.5).
double NumericValue(std::string_view text);
// The counter as numeric output writes it: " 7 ", "-3 ".
std::string CounterText(int16_t counter);

}  // namespace travlex
