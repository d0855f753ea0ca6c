/*
 * Edits one text field at a screen position and keeps the text's length as the field width, both
 * before and after the edit.
 */
#include "forms/field_at.h"

#include "screen/field_editor.h"
#include "screen/helpers.h"

namespace travlex {

int EditFieldAt(App& app, std::string& text, int row, int column, bool upperCase, int classes) {
  Screen& s = app.scr;
  const std::size_t width = text.size();
  std::string trimmed = text;
  int length = TrimmedLength(trimmed, 2);
  SetCursor(s, {.row = row, .column = column});
  SetFieldKeys(s, upperCase, true);
  // Entry starts one place past the trimmed length, just after the last non-blank character.
  SetFieldEntry(s, length + 1, false);
  const int exit = EditField(s, text, length, classes, false, app.colors.ColorWindow);
  // Places past the length show the fill character: they hold nothing.
  text.resize(static_cast<std::size_t>(length));
  // With width 10 and a kept length of 4, the result is "ABCD" followed by six blanks.
  text.resize(width, ' ');
  return exit;
}

}  // namespace travlex
