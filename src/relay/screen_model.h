// A model of what a program has drawn on its terminal, kept so that the
// alternate screen (where full-screen programs draw, and which a terminal
// forgets when another program uses it) can be painted again, and so that
// the cursor and the pen can be given back. libvterm's state layer parses;
// the cells are ours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "relay/vterm_input.h"

namespace travlex {

struct ModelColor {
  enum class Kind : uint8_t { Default, Indexed, Rgb } kind = Kind::Default;
  uint8_t index = 0, red = 0, green = 0, blue = 0;
  bool operator==(const ModelColor&) const = default;
};

struct ModelPen {
  bool bold = false, italic = false, blink = false, reverse = false, strike = false;
  uint8_t underline = 0;  // 0 none, 1 single, 2 double, 3 curly
  ModelColor fg, bg;
  bool operator==(const ModelPen&) const = default;
};

struct ModelCell {
  std::array<uint32_t, 6> chars{};  // 0-terminated; all 0: blank
  uint8_t width = 1;                // 0: right half of a wide character
  ModelPen pen;
  bool operator==(const ModelCell&) const = default;
};

class ScreenModel {
 public:
  ScreenModel(int rows, int columns);
  ~ScreenModel();
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  bool alternateScreen() const { return alt_; }
  // 0-based.
  int cursorRow() const;
  int cursorColumn() const;
  const ModelPen& pen() const { return pen_; }
  // Cells of the alternate screen (row-major); blank while it is not in use.
  const ModelCell& cell(int row, int column) const { return cells_[rowStart(row) + column]; }

  // Paints the alternate screen on a terminal showing it cleared.
  std::string repaintSequence() const;
  // The SGR sequence that gives a terminal this pen, from a plain one.
  static std::string penSequence(const ModelPen& pen);
  // The cells as plain text rows (tests, the screen file).
  std::string text() const;

  struct Callbacks;
  struct VTermDeleter {
    void operator()(void* vt) const;
  };

 private:
  void clearCells();
  void chooseCallbacks();
  struct TextLine {
    std::size_t from, to;
    std::size_t lastReset;  // the last colour change in it that resets the pen
    bool glyph, final;
  };
  void learn(std::string_view text);
  void learnLines(std::string_view text, const std::vector<TextLine>& lines, std::size_t end, bool tailGlyph);
  static void keepColours(std::string_view line, std::string& colours);
  void write(std::string_view text);
  int cursorColumnUnclamped() const;

  VtermInput input_;
  // What is known of the lines of text just learned: a line that ends where
  // it began changes nothing but the pen, and libvterm need not see it.
  struct KnownLines {
    int lastRow = -1;    // where the last whole line left the cursor
    int fixedRow = -1;   // a row a line feed no longer leaves
    bool scrolls = false;  // ... because it is the foot of the scroll region
    bool ground = false;   // no control sequence can be open
    bool atHome = false;   // the cursor stands at the start of fixedRow
  } lines_;
  long rowsScrolled_ = 0;
  std::vector<TextLine> textLines_;  // kept between feeds for their room
  std::string leftOutColours_;

  std::unique_ptr<void, VTermDeleter> vt_;
  int rows_, columns_;
  bool alt_ = false;
  ModelPen pen_;
  // Rows are stored in any order; rowOf_ maps a screen row to its storage,
  // so that scrolling moves row numbers instead of cells.
  std::vector<ModelCell> cells_;
  std::vector<int> rowOf_;
  std::size_t rowStart(int row) const { return static_cast<std::size_t>(rowOf_[row]) * columns_; }
  ModelCell& at(int row, int column) { return cells_[rowStart(row) + column]; }
};

}  // namespace travlex
