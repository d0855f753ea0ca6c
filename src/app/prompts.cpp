/*
 * Asks questions and shows timed notices on kQuestionRow in the window colours, and draws the
 * framed, shadowed window that dialogs use.
 */
#include "app/prompts.h"

#include "screen/window.h"

namespace travlex {

std::string Ask(App& app, std::string_view question, std::string_view keys) {
  std::string answerKeys(keys);
  return STATMSG(app.scr, question, answerKeys, kQuestionRow, app.colors.ColorWindowHilite,
                 app.colors.ColorWindow);
}

// Only an answer of exactly "Y" counts as yes; any other key text, including an empty one, counts
// as no.
bool AskYesNo(App& app, std::string_view question) { return Ask(app, question) == "Y"; }

void Notice(App& app, std::string_view message, int ticks) {
  std::string noKeys;
  STATMSG(app.scr, message, noKeys, kQuestionRow, app.colors.ColorWindowHilite, app.colors.ColorWindow,
          ticks);
}

void TellWhyUnwritten(App& app, std::string_view fullName, int error) {
  const std::string name(fullName);
  // Only these two error codes produce a notice; any other error passes silently.
  if (error == doserr::kLockViolation) Notice(app, name + " is in use by another copy of TRAVLEX.");
  if (error == doserr::kLinkOutside) Notice(app, name + " is a link leading out of its directory.");
}

void StandardBox(App& app, int top, int left, int bottom, int right, std::string title, int page) {
  const auto& colour = app.cfg.colorNumber;
  // The frame uses the window highlight foreground and the title uses the plain window foreground,
  // both on the window background.
  WindowArgs box{.frame = 1,
                 .foreground = colour[colornum::kWindowHiliteFore],
                 .background = colour[colornum::kWindowBack],
                 .shadow = -3,
                 .titleAttr = colour[colornum::kWindowFore],
                 .title = std::move(title),
                 .page = page};
  WINDOW(app.scr, top, left, bottom, right, box);
}

}  // namespace travlex
