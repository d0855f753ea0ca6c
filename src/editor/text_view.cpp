/*
 * Draws the editor's text area, cursor and top-border indicators, and moves the view to follow the
 * cursor. The drawing routines read firstLine, firstCol and the cursor fields, while MoveTo
 * changes them to reach a given line and column. BorderPen writes pieces along the row above the
 * text and advances its column after each one, so the frame and indicator pieces follow each other
 * without gaps.
 */
#include "editor/text_editor.h"

namespace travlex::editor {
namespace {

// Cursor shapes: the text modes' own scan lines; insert is the taller one.
struct CursorShape {
  int insertFirst, overwriteFirst, last;
};
constexpr CursorShape kMonoShape{9, 10, 11};   // 14-line cells
constexpr CursorShape kColourShape{4, 6, 7};   // 8-line cells

constexpr std::string_view kNoRoom = "No room - press ESC";
constexpr uint8_t kEsc = 27;

// Writes pieces left to right along the top border.
struct BorderPen {
  Editor& e;
  int column;
  uint8_t frameAttr;
  void frame(std::string_view text) { put(text, frameAttr); }
  void indicator(std::string_view text) { put(text, e.indicatorAttr); }
  void lines(int n) { frame(std::string(static_cast<std::size_t>(n), e.lineChar)); }
  void put(std::string_view text, uint8_t attr) {
    WriteAt(e.s, text, e.w.top - 1, column, attr, e.w.page);
    column += static_cast<int>(text.size());
  }
};

}  // namespace

bool InsertOn(const Editor& e) { return GetLockKeys(e.s).insert; }

void DrawText(Editor& e) {
  const auto columns = static_cast<std::size_t>(e.columns());
  for (int row = e.w.top; row <= e.w.bottom; ++row) {
    const std::string record = Record(e, e.firstLine + row - e.w.top);
    const auto from = static_cast<std::size_t>(e.firstCol - 1);
    // When the view is scrolled past the end of the record, the row shows only blanks.
    std::string shown = from < record.size() ? record.substr(from, columns) : std::string();
    shown.resize(columns, ' ');
    WriteAt(e.s, shown, row, e.w.left, e.w.textAttr, e.w.page);
  }
}

void DrawStatus(Editor& e) {
  const int titleLength = static_cast<int>(e.w.title.size());
  // Skipped when the title and the indicators would not fit. The indicators begin five columns
  // past the title.
  if (!e.w.status || titleLength + 29 >= e.w.right - e.w.left) return;
  BorderPen pen{e, e.w.left + titleLength + 5, e.w.frameAttr};
  pen.frame("[");
  pen.indicator(std::to_string(e.line()));
  pen.frame(",");
  pen.indicator(std::to_string(e.column()));
  pen.frame("]");
  pen.lines(2);
  pen.frame("[");
  pen.indicator(InsertOn(e) ? "INS" : "OVR");
  pen.frame("]");
  if (e.wrap) {
    pen.lines(2);
    pen.frame("[");
    pen.indicator("WRAP");
    pen.frame("]");
  } else {
    // Eight line characters take the same width as two line characters plus "[WRAP]", so turning
    // wrap off covers the old indicator.
    pen.lines(8);
  }
  // A longer display before this one leaves characters behind.
  pen.lines(std::max(0, std::min(5, e.w.right - pen.column + 1)));
}

void ShowCursor(Editor& e) {
  // Video mode 7 selects the 14-line shape; any other mode uses the 8-line shape.
  const bool mono = VideoMode(e.s) == 7;
  const CursorShape& shape = mono ? kMonoShape : kColourShape;
  SetCursor(e.s, {.row = e.cursorRow,
                  .column = e.cursorCol,
                  .visible = true,
                  .firstLine = InsertOn(e) ? shape.insertFirst : shape.overwriteFirst,
                  .lastLine = shape.last});
}

void HideCursor(Editor& e) { SetCursor(e.s, {.visible = false}); }

void NoRoom(Editor& e) {
  const TextWindow& w = e.w;
  // The notice and its brackets take 21 columns. With right - left - 20 line characters after
  // them, they fill exactly right - left + 1 columns, the full text width.
  if (w.right - w.left < 20) return;
  const int row = w.top - 1;
  const CellBuffer border = SaveBox(e.s, row, w.left, row, w.right, w.page);
  BorderPen pen{e, w.left, w.frameAttr};
  pen.frame("[");
  pen.indicator(kNoRoom);
  pen.frame("]");
  pen.lines(w.right - w.left - 20);
  // Every key other than Esc is discarded; after Esc the saved border row is put back.
  while (ReadKeyThreeButton(e.s).ascii != kEsc) {
  }
  RestoreBox(e.s, border, row, w.left, row, w.right, w.page);
}

void MoveTo(Editor& e, int line, int column) {
  if (line < e.firstLine) e.firstLine = line;
  if (line > e.firstLine + e.rows() - 1) e.firstLine = line - e.rows() + 1;
  if (column < e.firstCol) e.firstCol = column;
  if (column > e.firstCol + e.columns() - 1) e.firstCol = column - e.columns() + 1;
  e.cursorRow = e.w.top + line - e.firstLine;
  e.cursorCol = e.w.left + column - e.firstCol;
}

}  // namespace travlex::editor
