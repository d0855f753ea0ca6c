// The row-18 question and notice, and the standard framed box: the shapes
// every screen of the application asks and shows things in.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace travlex {

inline constexpr int kQuestionRow = 18;
inline constexpr int kNoticeTicks = 36;  // about two seconds

// A question at row 18 (frame ColorWindowHilite, text ColorWindow) answered
// by one of `keys`; returns the key pressed, upper-cased.
std::string Ask(App& app, std::string_view question, std::string_view keys = "YyNn");
// The same question answered Y or N; true for Y.
bool AskYesNo(App& app, std::string_view question);
// A notice at row 18 for `ticks` clock ticks (0: until a key is pressed).
void Notice(App& app, std::string_view message, int ticks = kNoticeTicks);

// When a write failed because another copy of TRAVLEX holds the file, or
// because the name is a link leading out of its directory, says so in a
// notice naming the file (the caller's own notice follows); nothing for
// other failures.
void TellWhyUnwritten(App& app, std::string_view fullName, int error);

// The standard box: frame 1 in the window hilite colour on the window
// background, shadow, title in the window colour. The inside is
// top..bottom, left..right.
void StandardBox(App& app, int top, int left, int bottom, int right, std::string title = "",
                 int page = 0);

}  // namespace travlex
