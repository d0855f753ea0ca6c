// Most of what a program writes is lines of plain text. Once the cursor sits
// at the start of a row that a line feed no longer leaves (the foot of the
// scroll region, or the last row), a whole line of plain text ending in CR LF
// brings it back to the same place: on the main screen, where no cell is
// kept, such a line changes nothing libvterm keeps but which glyph was
// printed last; on the alternate screen it changes cells that enough later
// lines scroll away. Those lines need not reach libvterm at all.
#include "relay/screen_model.h"

#include <vterm.h>

#include <vector>

#include "relay/plain_text.h"

namespace travlex {
namespace {

struct Line {
  std::size_t from, to;
  bool glyph = false, final = false;
};

}  // namespace

void ScreenModel::learn(std::string_view text) {
  std::size_t pending = 0;  // the first byte not yet written
  std::size_t i = 0;
  while (i < text.size()) {
    if (!PlainText(text[i])) {
      lines_ = {};
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && PlainText(text[end])) ++end;
    const std::string_view run = text.substr(i, end - i);
    // Only a run of several lines can hold one worth leaving out.
    if (run.find("\r\n") == run.rfind("\r\n")) {
      lines_.atHome = false;
      i = end;
      continue;
    }
    write(text.substr(pending, i - pending));
    learnPlainRun(run);
    pending = i = end;
  }
  write(text.substr(pending));
}

void ScreenModel::learnPlainRun(std::string_view run) {
  std::vector<Line> lines;
  std::size_t from = 0;
  for (std::size_t nl = run.find("\r\n"); nl != std::string_view::npos; nl = run.find("\r\n", nl + 2)) {
    Line line{from, nl + 2};
    uint8_t seen = 0;
    for (std::size_t k = from; k < nl; ++k) seen |= kByteClasses[static_cast<unsigned char>(run[k])];
    line.glyph = seen & byte_class::kGlyph;
    line.final = seen & byte_class::kFinal;
    lines.push_back(line);
    from = nl + 2;
  }
  // The glyph printed last is libvterm's to repeat: the line holding it is
  // always learned.
  std::size_t lastGlyph = lines.size();
  for (std::size_t k = lines.size(); k-- > 0;) {
    if (lines[k].glyph) {
      lastGlyph = k;
      break;
    }
  }
  bool tailGlyph = false;
  for (std::size_t k = from; k < run.size(); ++k) tailGlyph = tailGlyph || ByteIs(run[k], byte_class::kGlyph);

  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& line = lines[k];
    const bool glyphKept = !line.glyph || k < lastGlyph || tailGlyph;
    const bool undone = lines_.atHome && lines_.ground && glyphKept &&
                        (!alt_ || (lines_.scrolls && lines.size() - 1 - k >= static_cast<std::size_t>(rows_)));
    if (undone) continue;
    const long scrolledBefore = rowsScrolled_;
    const bool groundBefore = lines_.ground;
    write(run.substr(line.from, line.to - line.from));
    lines_.ground = lines_.ground || line.final;
    const int row = cursorRow();
    if (cursorColumnUnclamped() != 0) {
      lines_ = {};
      continue;
    }
    // Plain text only moves the cursor down; a line that ended a sequence
    // may have moved it anywhere.
    if (row != lines_.lastRow || !groundBefore) {
      lines_.fixedRow = -1;
      lines_.scrolls = false;
    } else {
      lines_.fixedRow = row;
      lines_.scrolls = lines_.scrolls || rowsScrolled_ != scrolledBefore;
    }
    lines_.lastRow = row;
    lines_.atHome = lines_.fixedRow == row;
  }
  if (from < run.size()) {
    write(run.substr(from));
    lines_.atHome = false;
  }
}

}  // namespace travlex
