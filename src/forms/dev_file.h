// DEV.DAT: the tester's answers to the developer's questions, one per line
// (CR LF), line i answering instruction line i.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/app_state.h"

namespace travlex {

inline constexpr std::string_view kDevFileName = "DEV.DAT";
inline constexpr std::size_t kDevAnswerWidth = 60;

using DevAnswers = std::array<std::string, kDevQuestionCount>;

// The answers held by a file's bytes (CR LF, LF or CR line ends; a Ctrl-Z
// ends the text). Lines the file lacks are empty; lines past the last answer
// are not answers and are dropped.
DevAnswers DevAnswersFromBytes(std::string_view bytes);

struct App;
// Answers held after a failed write (the state record keeps them only then).
bool DevAnswersHeld(const App& app);
// Writes the held answers to DEV.DAT and lets them go once stored; 0, or the
// error with the answers still held. Nothing held: 0 and nothing written.
int StoreHeldDevAnswers(App& app);

}  // namespace travlex
