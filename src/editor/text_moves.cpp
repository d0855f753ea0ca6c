#include <algorithm>

#include "editor/text_editor.h"

namespace travlex::editor {

void MoveLeft(Editor& e) {
  if (e.cursorCol > e.w.left) {
    --e.cursorCol;
  } else if (e.firstCol > 1) {
    --e.firstCol;
  }
}

// The view scrolls right only as far as the first column after the width.
void MoveRight(Editor& e) {
  if (e.cursorCol < e.w.right) {
    ++e.cursorCol;
  } else if (e.firstCol - e.w.left + e.w.right <= e.w.width) {
    ++e.firstCol;
  }
}

void MoveUp(Editor& e) {
  if (e.cursorRow > e.w.top) {
    --e.cursorRow;
  } else if (e.firstLine > 1) {
    --e.firstLine;
  }
}

// Down from the last line gives the text an empty last line, while the text
// and the cursor stay within maxLines.
void MoveDown(Editor& e) {
  if (e.cursorRow == e.w.bottom) {
    if (e.linesBelowWindow()) ++e.firstLine;
    return;
  }
  const int n = e.line();
  if (n < e.count) {
    ++e.cursorRow;
  } else if (e.count < e.w.maxLines && n < e.w.maxLines) {
    ++e.cursorRow;
    StoreLine(e, e.count + 1, "");
  }
}

void PageUp(Editor& e) { e.firstLine = std::max(e.firstLine - (e.w.bottom - e.w.top), 1); }

void PageDown(Editor& e) {
  if (!e.linesBelowWindow()) return;
  const int step = e.w.bottom - e.w.top;
  e.firstLine = std::min(e.firstLine + step, e.count - step);
}

void LineStart(Editor& e) {
  e.cursorCol = e.w.left;
  e.firstCol = 1;
}

void LineEnd(Editor& e) {
  const int n = e.line();
  const int column = n > e.count ? 1 : static_cast<int>(LineText(e, n).size()) + 1;
  e.firstCol = 1;
  MoveTo(e, n, column);
}

void WindowTop(Editor& e) { e.cursorRow = e.w.top; }

void ScrollUp(Editor& e) {
  if (e.firstLine == 1) return;
  --e.firstLine;
  if (e.cursorRow < e.w.bottom) ++e.cursorRow;
}

void ScrollDown(Editor& e) {
  if (!e.linesBelowWindow()) return;
  ++e.firstLine;
  if (e.cursorRow > e.w.top) --e.cursorRow;
}

}  // namespace travlex::editor
