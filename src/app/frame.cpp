/*
 * Draws the plain full-screen background in the main colours and handles leaving the program.
 */
#include "app/frame.h"

#include "screen/window.h"

namespace travlex {

void MainFrame(App& app) {
  SetBlink(app.scr, false);
  SetCursor(app.scr, {.visible = false});
  // A blank frame around rows 2-24, columns 2-79 covers the whole screen.
  WindowArgs args{.frame = 0,
                  .foreground = app.cfg.colorNumber[colornum::kMainFore],
                  .background = app.cfg.colorNumber[colornum::kMainBack],
                  .titleAttr = 0};
  WINDOW(app.scr, 2, 2, 24, 79, args);
}

void ClickSound(App& app) { Click(app.scr); }

void ExitToDos(App& app, bool click) {
  if (click) ClickSound(app);
  // The hook is optional; when it is set and returns false, nothing on the screen changes and the
  // program keeps running.
  if (app.readyToLeave && !app.readyToLeave(app)) return;
  SetBlink(app.scr, true);
  ClearScreen(app.scr, 0x07);
  SetCursor(app.scr, {.row = 1, .column = 1, .visible = true});
  EndProgram(0);
}

}  // namespace travlex
