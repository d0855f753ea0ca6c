/*
 * Helpers shared by the setup screens. They read a fixed-width field of the executable on the data
 * drive, write one back and report a failed write in two notices, fill the status row, and clear
 * the screen on the way out.
 */
#include "config/setup_common.h"

#include "app/prompts.h"

namespace travlex {

std::optional<std::string> ReadExeField(App& app, int32_t position, std::size_t width) {
  Screen& s = app.scr;
  // A position below 1 means there is no field to read.
  if (position < 1) return std::nullopt;
  // Read-only: the running program may be this very file.
  const FileHandleResult f = FileOpen(s, app.dataFile(kExeName), 0, 4);
  if (f.error != 0) return std::nullopt;
  std::string field(width, ' ');
  FileSeek(s, f.handle, position);
  const Transfer read = FileRead(s, f.handle, field);
  FileClose(s, f.handle);
  if (read.error != 0) return std::nullopt;
  return field;
}

bool SaveExeField(App& app, int32_t position, std::string_view text) {
  const int error = WriteConfigField(app.scr, app.state.DataDrive, position, text);
  if (error == 0) return true;
  TellWhyUnwritten(app, app.dataFile(kExeName), error);
  Notice(app, "Unable to write " + app.dataFile(kExeName) + ": nothing was saved.");
  return false;
}

void StatusPrompt(App& app, std::string_view text) {
  std::string line(text);
  // Padding to 80 columns overwrites whatever a longer earlier prompt left behind.
  line.resize(80, ' ');
  WriteAt(app.scr, line, 25, 1, app.colors.ColorStatus);
}

void LeaveSetup(App& app) { ClearScreen(app.scr, ColorAttr(7, 0)); }

}  // namespace travlex
