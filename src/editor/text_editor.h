// The text editor's working state and the operations its keys call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/text_edit_window.h"

namespace travlex::editor {

struct Editor {
  Screen& s;
  const TextWindow& w;
  RecordBlock& store;
  int& count;
  bool& wrap;
  int firstLine = 1;  // the line shown on row top
  int firstCol = 1;   // the line column shown at column left
  int cursorRow = 0;  // screen row and column of the cursor
  int cursorCol = 0;
  uint8_t indicatorAttr = 0;
  char lineChar = ' ';  // frame line character for border rewrites

  int line() const { return firstLine + cursorRow - w.top; }
  int column() const { return firstCol + cursorCol - w.left; }
  int rows() const { return w.bottom - w.top + 1; }
  int columns() const { return w.right - w.left + 1; }
  bool linesBelowWindow() const { return count > firstLine + rows() - 1; }
};

// ---- The text (text_lines.cpp) ----
// Line n padded to the width; blank beyond count.
std::string Record(const Editor& e, int n);
// Line n without trailing blanks.
std::string LineText(const Editor& e, int n);
// Stores line n padded or cut to the width. Beyond count it extends the text
// while n is below maxLines; otherwise shows the no-room notice and is false.
bool StoreLine(Editor& e, int n, std::string_view text);
// A new line after line n (count grows; lines below move down).
void InsertLine(Editor& e, int after, std::string_view text);
// Removes line n (lines below move up; count shrinks).
void DeleteLine(Editor& e, int n);

// ---- The view (text_view.cpp) ----
bool InsertOn(const Editor& e);
void DrawText(Editor& e);
void DrawStatus(Editor& e);
void ShowCursor(Editor& e);
void HideCursor(Editor& e);
// Shows "No room - press ESC" on the top border until Esc is pressed.
void NoRoom(Editor& e);
// Puts the cursor on a line and column, scrolling the view as little as needed.
void MoveTo(Editor& e, int line, int column);

// ---- Changes (text_edits.cpp) ----
// False when the character could not be placed (no room).
bool TypeChar(Editor& e, uint8_t c);
void NewLine(Editor& e);
void RubOut(Editor& e);
void DeleteChar(Editor& e);
void NextTab(Editor& e);

// ---- Moves (text_moves.cpp) ----
void MoveLeft(Editor& e);
void MoveRight(Editor& e);
void MoveUp(Editor& e);
void MoveDown(Editor& e);
void PageUp(Editor& e);
void PageDown(Editor& e);
void LineStart(Editor& e);
void LineEnd(Editor& e);
void WindowTop(Editor& e);
void ScrollUp(Editor& e);
void ScrollDown(Editor& e);

}  // namespace travlex::editor
