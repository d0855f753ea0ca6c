#include "relay/screen_model.h"

#include <vterm.h>

#include <algorithm>

#include "host/utf8.h"

namespace travlex {
namespace {

VTerm* Vt(const std::unique_ptr<void, ScreenModel::VTermDeleter>& p) { return static_cast<VTerm*>(p.get()); }

ModelColor ColorOf(const VTermColor& c) {
  ModelColor out;
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.kind = ModelColor::Kind::Indexed;
    out.index = c.indexed.idx;
  } else {
    out.kind = ModelColor::Kind::Rgb;
    out.red = c.rgb.red;
    out.green = c.rgb.green;
    out.blue = c.rgb.blue;
  }
  return out;
}

std::string ColorParams(const ModelColor& c, bool background) {
  const int base = background ? 40 : 30;
  switch (c.kind) {
    case ModelColor::Kind::Default:
      return std::to_string(base + 9);
    case ModelColor::Kind::Indexed:
      if (c.index < 8) return std::to_string(base + c.index);
      if (c.index < 16) return std::to_string(base + 60 + c.index - 8);
      return std::to_string(base + 8) + ";5;" + std::to_string(c.index);
    case ModelColor::Kind::Rgb:
      return std::to_string(base + 8) + ";2;" + std::to_string(c.red) + ";" + std::to_string(c.green) +
             ";" + std::to_string(c.blue);
  }
  return {};
}

bool Blank(const ModelCell& c) { return c.chars[0] == 0 || (c.chars[0] == ' ' && c.chars[1] == 0); }

// A blank as the terminal leaves it after erasing with `pen`: only the
// background survives.
ModelCell ErasedCell(const ModelPen& pen) {
  ModelCell c;
  c.pen.bg = pen.bg;
  return c;
}

}  // namespace

void ScreenModel::VTermDeleter::operator()(void* vt) const { vterm_free(static_cast<VTerm*>(vt)); }

struct ScreenModel::Callbacks {
  static ScreenModel& M(void* user) { return *static_cast<ScreenModel*>(user); }
  static bool In(const ScreenModel& m, int row, int col) {
    return row >= 0 && row < m.rows_ && col >= 0 && col < m.columns_;
  }

  static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    ScreenModel& m = M(user);
    if (!m.alt_ || !In(m, pos.row, pos.col)) return 1;
    ModelCell& c = m.at(pos.row, pos.col);
    c.chars = {};
    if (info->chars[0] < 0x80 && info->chars[1] == 0) {
      c.chars[0] = info->chars[0];  // plain text, the bulk of any screen
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && i < 6 && info->chars[i]; ++i) {
        // libvterm decodes overlong and 5- and 6-byte forms to values no
        // terminal can be sent back; they show as the replacement character.
        const uint32_t cp = info->chars[i];
        c.chars[i] = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp;
      }
    }
    c.width = static_cast<uint8_t>(info->width);
    c.pen = m.pen_;
    for (int k = 1; k < info->width && In(m, pos.row, pos.col + k); ++k) {
      ModelCell& half = m.at(pos.row, pos.col + k);
      half = ModelCell{};
      half.width = 0;
      half.pen = m.pen_;
    }
    return 1;
  }

  // Scrolling whole rows turns row numbers (the rows scrolled out come back
  // at the other end, where libvterm erases them next); part rows move
  // cells, in the order that never reads a cell already overwritten.
  static int moverect(VTermRect dest, VTermRect src, void* user) {
    ScreenModel& m = M(user);
    if (!m.alt_) return 1;
    const int h = src.end_row - src.start_row;
    const int w = src.end_col - src.start_col;
    if (h <= 0 || w <= 0) return 1;
    // libvterm hands out of range rectangles for some margin settings;
    // those moves are left out rather than let loose on other memory.
    const auto inside = [&](const VTermRect& r) {
      return r.start_row >= 0 && r.start_col >= 0 && r.end_row <= m.rows_ && r.end_col <= m.columns_ &&
             r.end_row - r.start_row == h && r.end_col - r.start_col == w;
    };
    if (!inside(src) || !inside(dest)) return 1;
    if (dest.start_row != src.start_row) ++m.rowsScrolled_;
    auto rows = m.rowOf_.begin();
    if (w == m.columns_ && dest.start_row != src.start_row) {
      if (dest.start_row < src.start_row) {
        std::rotate(rows + dest.start_row, rows + src.start_row, rows + src.end_row);
      } else {
        std::rotate(rows + src.start_row, rows + src.end_row, rows + dest.end_row);
      }
      return 1;
    }
    const bool down = dest.start_row > src.start_row;
    for (int i = 0; i < h; ++i) {
      const int r = down ? h - 1 - i : i;
      ModelCell* from = &m.at(src.start_row + r, src.start_col);
      ModelCell* to = &m.at(dest.start_row + r, dest.start_col);
      if (to < from) {
        std::copy(from, from + w, to);
      } else {
        std::copy_backward(from, from + w, to + w);
      }
    }
    return 1;
  }

  static int erase(VTermRect rect, int, void* user) {
    ScreenModel& m = M(user);
    if (!m.alt_) return 1;
    const ModelCell blank = ErasedCell(m.pen_);
    const int from = std::max(0, rect.start_col), to = std::min(m.columns_, rect.end_col);
    if (from >= to) return 1;
    for (int r = std::max(0, rect.start_row); r < std::min(m.rows_, rect.end_row); ++r) {
      ModelCell* row = &m.at(r, 0);
      std::fill(row + from, row + to, blank);
    }
    return 1;
  }

  static int setpenattr(VTermAttr attr, VTermValue* val, void* user) {
    ModelPen& p = M(user).pen_;
    switch (attr) {
      case VTERM_ATTR_BOLD: p.bold = val->boolean; break;
      case VTERM_ATTR_UNDERLINE: p.underline = static_cast<uint8_t>(val->number); break;
      case VTERM_ATTR_ITALIC: p.italic = val->boolean; break;
      case VTERM_ATTR_BLINK: p.blink = val->boolean; break;
      case VTERM_ATTR_REVERSE: p.reverse = val->boolean; break;
      case VTERM_ATTR_STRIKE: p.strike = val->boolean; break;
      case VTERM_ATTR_FOREGROUND: p.fg = ColorOf(val->color); break;
      case VTERM_ATTR_BACKGROUND: p.bg = ColorOf(val->color); break;
      default: break;
    }
    return 1;
  }

  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    ScreenModel& m = M(user);
    if (prop == VTERM_PROP_ALTSCREEN && m.alt_ != static_cast<bool>(val->boolean)) {
      m.alt_ = val->boolean;
      m.clearCells();
      m.chooseCallbacks();
    }
    return 1;
  }

  static int resize(int, int, VTermPos*, void*) { return 1; }
  // Main screen: nothing to move, and saying so spares libvterm its own
  // move-and-erase round.
  static int scrolled(VTermRect, int, int, void*) { return 1; }
};

namespace {
const VTermStateCallbacks kCallbacks = {
    .putglyph = ScreenModel::Callbacks::putglyph,
    .movecursor = nullptr,
    .scrollrect = nullptr,
    .moverect = ScreenModel::Callbacks::moverect,
    .erase = ScreenModel::Callbacks::erase,
    .initpen = nullptr,
    .setpenattr = ScreenModel::Callbacks::setpenattr,
    .settermprop = ScreenModel::Callbacks::settermprop,
    .bell = nullptr,
    .resize = ScreenModel::Callbacks::resize,
    .setlineinfo = nullptr,
};

// On the main screen no cell is kept: libvterm need not call out per glyph
// (the move and erase callbacks stay, as libvterm calls them unchecked).
const VTermStateCallbacks kMainCallbacks = {
    .putglyph = nullptr,
    .movecursor = nullptr,
    .scrollrect = ScreenModel::Callbacks::scrolled,
    .moverect = ScreenModel::Callbacks::moverect,
    .erase = ScreenModel::Callbacks::erase,
    .initpen = nullptr,
    .setpenattr = ScreenModel::Callbacks::setpenattr,
    .settermprop = ScreenModel::Callbacks::settermprop,
    .bell = nullptr,
    .resize = ScreenModel::Callbacks::resize,
    .setlineinfo = nullptr,
};

// Device replies are the real terminal's to give.
void DiscardOutput(const char*, size_t, void*) {}
}  // namespace

ScreenModel::ScreenModel(int rows, int columns)
    : vt_(vterm_new(std::max(1, rows), std::max(1, columns))), rows_(std::max(1, rows)),
      columns_(std::max(1, columns)) {
  VTerm* vt = Vt(vt_);
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(vt, DiscardOutput, nullptr);
  VTermState* state = vterm_obtain_state(vt);
  chooseCallbacks();
  vterm_state_reset(state, 1);
  // libvterm 0.1.4 loops for ever on a repeat (CSI b) before any character
  // was printed; one blank printed here, on the main screen the model does
  // not keep, gives the repeat something to repeat.
  vterm_input_write(vt, " \r", 2);
  clearCells();
}

ScreenModel::~ScreenModel() = default;

void ScreenModel::chooseCallbacks() {
  vterm_state_set_callbacks(vterm_obtain_state(Vt(vt_)), alt_ ? &kCallbacks : &kMainCallbacks, this);
}

void ScreenModel::clearCells() {
  cells_.assign(static_cast<std::size_t>(rows_) * columns_, ModelCell{});
  rowOf_.resize(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) rowOf_[r] = r;
}

void ScreenModel::feed(std::string_view bytes) {
  const std::string_view text = input_.clean(bytes);
  if (!text.empty()) learn(text);
}

void ScreenModel::write(std::string_view text) {
  if (!text.empty()) vterm_input_write(Vt(vt_), text.data(), text.size());
}

void ScreenModel::resize(int rows, int columns) {
  rows = std::max(1, rows);
  columns = std::max(1, columns);
  if (rows == rows_ && columns == columns_) return;
  std::vector<ModelCell> cells(static_cast<std::size_t>(rows) * columns);
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    for (int c = 0; c < std::min(columns, columns_); ++c) cells[r * columns + c] = cell(r, c);
  }
  cells_ = std::move(cells);
  rowOf_.resize(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) rowOf_[r] = r;
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(Vt(vt_), rows, columns);
  lines_ = {};
}

int ScreenModel::cursorRow() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(Vt(vt_)), &p);
  return p.row;
}

int ScreenModel::cursorColumnUnclamped() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(Vt(vt_)), &p);
  return p.col;
}

int ScreenModel::cursorColumn() const {
  VTermPos p;
  vterm_state_get_cursorpos(vterm_obtain_state(Vt(vt_)), &p);
  return std::min(p.col, columns_ - 1);
}

std::string ScreenModel::penSequence(const ModelPen& pen) {
  std::string p = "0";
  if (pen.bold) p += ";1";
  if (pen.italic) p += ";3";
  if (pen.underline == 1) p += ";4";
  if (pen.underline == 2) p += ";21";
  if (pen.underline == 3) p += ";4:3";
  if (pen.blink) p += ";5";
  if (pen.reverse) p += ";7";
  if (pen.strike) p += ";9";
  if (pen.fg.kind != ModelColor::Kind::Default) p += ";" + ColorParams(pen.fg, false);
  if (pen.bg.kind != ModelColor::Kind::Default) p += ";" + ColorParams(pen.bg, true);
  return "\x1b[" + p + "m";
}

std::string ScreenModel::repaintSequence() const {
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  ModelPen current;
  bool penKnown = true;
  for (int r = 0; r < rows_; ++r) {
    int nextColumn = -1;  // where the terminal's cursor stands on this row
    for (int c = 0; c < columns_; ++c) {
      const ModelCell& cell = this->cell(r, c);
      if (cell.width == 0) continue;
      const bool plain = Blank(cell) && cell.pen == ModelPen{};
      if (plain) continue;
      // Blanks that only carry a background are drawn. A wide glyph left
      // half past the right margin (a repeat can put one there) would wrap,
      // and on the last row scroll the whole screen: a blank stands for it.
      const bool cut = c + cell.width > columns_;
      if (nextColumn != c) out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
      if (!penKnown || !(cell.pen == current)) {
        out += penSequence(cell.pen);
        current = cell.pen;
        penKnown = true;
      }
      if (Blank(cell) || cut) {
        out += ' ';
      } else {
        for (uint32_t cp : cell.chars) {
          if (cp == 0) break;
          AppendUtf8(out, cp);
        }
      }
      nextColumn = c + std::max<int>(1, cell.width);
      if (nextColumn >= columns_) nextColumn = -1;  // pending wrap: position again
    }
  }
  return out;
}

std::string ScreenModel::text() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) {
    std::string line;
    for (int c = 0; c < columns_; ++c) {
      const ModelCell& cell = this->cell(r, c);
      if (cell.width == 0) continue;
      if (Blank(cell)) {
        line += ' ';
      } else {
        for (uint32_t cp : cell.chars) {
          if (cp == 0) break;
          AppendUtf8(line, cp);
        }
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

}  // namespace travlex
