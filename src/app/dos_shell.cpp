/*
 * Hands the screen to a command interpreter, with a banner on row 25 and the shell started from
 * the root directory. Afterwards it restores the data drive, the start directory, the caller's
 * blink state and a hidden cursor.
 */
#include "app/dos_shell.h"

#include <string>

#include "app/frame.h"

namespace travlex {
namespace {
constexpr std::string_view kBanner = " <<< Type EXIT to return to the Zept Reporter. >>>";
constexpr uint8_t kWhiteOnBlack = 0x07;
constexpr uint8_t kYellowOnBlue = 0x1E;
}  // namespace

bool DosShell(App& app, bool blink, std::string_view startDir, char dataDrive) {
  Screen& s = app.scr;
  ClickSound(app);
  SetBlink(s, true);
  SetCursor(s, {.row = 1, .column = 1, .visible = true});
  ChangeDir(s, "\\");
  ClearScreen(s, kWhiteOnBlack);
  std::string banner(kBanner);
  banner.resize(80, ' ');
  WriteAt(s, banner, 25, 1, kYellowOnBlue);
  SetCursor(s, {.row = 1, .column = 1, .visible = true});

  const int status = RunCommandInterpreter(s);

  ChangeDrive(s, std::string(1, dataDrive));
  ChangeDir(s, "\\" + std::string(startDir));
  SetBlink(s, blink);
  SetCursor(s, {.row = 1, .column = 1, .visible = false});
  // Only -1 counts as failure; any other status means the shell ran.
  return status != -1;
}

}  // namespace travlex
