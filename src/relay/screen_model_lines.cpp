// Most of what a program writes is lines of text, plain or coloured. Once
// the cursor sits at the start of a row that a line feed no longer leaves
// (the foot of the scroll region, or the last row), a whole line of
// printable ASCII and colour changes (SGR) ending in CR LF brings it back to
// the same place: on the main screen, where no cell is kept, such a line
// changes nothing libvterm keeps but the pen and which glyph was printed
// last; on the alternate screen it changes cells that enough later lines
// scroll away. Of those lines libvterm need only see the colour changes,
// and of those only what follows the last one that resets the pen.
#include "relay/screen_model.h"

#include <vterm.h>

#include "relay/plain_text.h"

namespace travlex {
namespace {

constexpr char kEsc = '\x1b';

// A colour change that starts by resetting the pen (no first parameter, or
// a zero) makes every earlier one moot.
bool ResetsPen(std::string_view sgr) {
  std::size_t k = 2;
  while (sgr[k] == '0') ++k;
  return sgr[k] == ';' || sgr[k] == 'm';
}

}  // namespace

// Splits the text into stretches of whole lines; whatever else comes
// between them goes to libvterm as it is.
void ScreenModel::learn(std::string_view text) {
  std::size_t pending = 0;  // the first byte not yet written
  std::size_t i = 0;
  std::vector<TextLine>& lines = textLines_;
  while (i < text.size()) {
    lines.clear();
    std::size_t end = i, lineFrom = i;
    uint8_t seen = 0;
    std::size_t lastReset = std::string_view::npos;
    while (end < text.size()) {
      const char c = text[end];
      const uint8_t kind = kByteClasses[static_cast<unsigned char>(c)];
      if (!(kind & byte_class::kPlain)) {
        const std::size_t sgr = c == kEsc ? ColourChangeLength(text, end) : 0;
        if (sgr == 0) break;
        if (ResetsPen(text.substr(end, sgr))) lastReset = end;
        end += sgr;
        seen |= byte_class::kFinal;
        continue;
      }
      seen |= kind;
      ++end;
      if (c == '\n' && end - lineFrom >= 2 && text[end - 2] == '\r') {
        lines.push_back({lineFrom, end, lastReset, (seen & byte_class::kGlyph) != 0,
                         (seen & byte_class::kFinal) != 0});
        lineFrom = end;
        seen = 0;
        lastReset = std::string_view::npos;
      }
    }
    if (end == i) {
      lines_ = {};
      ++i;
      continue;
    }
    // Only a stretch of several lines can hold one worth leaving out.
    if (lines.size() < 2) {
      lines_.atHome = false;
      i = end;
      continue;
    }
    // libvterm may learn a text cut in two writes differently (a character
    // or a combining mark split from what it belongs to): what comes before
    // the first line goes with it, learned whole, and the tail after the
    // last line goes with what follows.
    lines.front().from = pending;
    if (pending != i) lines_.atHome = false;
    learnLines(text, lines, (seen & byte_class::kGlyph) != 0);
    if (lines.back().to != end) lines_.atHome = false;
    pending = lines.back().to;
    i = end;
  }
  write(text.substr(pending));
}

// A glyph in the tail after the last line (`tailGlyph`) is printed after
// all of them.
void ScreenModel::learnLines(std::string_view text, const std::vector<TextLine>& lines, bool tailGlyph) {
  // The glyph printed last is libvterm's to repeat: the line holding it is
  // always learned.
  std::size_t lastGlyph = lines.size();
  for (std::size_t k = lines.size(); k-- > 0;) {
    if (lines[k].glyph) {
      lastGlyph = k;
      break;
    }
  }
  std::string& colours = leftOutColours_;
  colours.clear();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const TextLine& line = lines[k];
    const bool glyphKept = !line.glyph || k < lastGlyph || tailGlyph;
    const bool undone = lines_.atHome && lines_.ground && glyphKept &&
                        (!alt_ || (lines_.scrolls && lines.size() - 1 - k >= static_cast<std::size_t>(rows_)));
    if (undone) {
      if (line.lastReset != std::string_view::npos) colours.clear();
      const std::size_t from = line.lastReset != std::string_view::npos ? line.lastReset : line.from;
      keepColours(text.substr(from, line.to - from), colours);
      continue;
    }
    write(colours);
    colours.clear();
    const long scrolledBefore = rowsScrolled_;
    const bool groundBefore = lines_.ground;
    write(text.substr(line.from, line.to - line.from));
    lines_.ground = lines_.ground || line.final;
    const int row = cursorRow();
    if (cursorColumnUnclamped() != 0) {
      lines_ = {};
      continue;
    }
    // Text only moves the cursor down; a line that ended a sequence may have
    // moved it anywhere.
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
  write(colours);
}

// The colour changes of (the end of) a line left out, added to those of
// the lines left out before it.
void ScreenModel::keepColours(std::string_view line, std::string& colours) {
  for (std::size_t at = line.find(kEsc); at != std::string_view::npos; at = line.find(kEsc, at)) {
    const std::size_t length = ColourChangeLength(line, at);
    colours.append(line.substr(at, length));
    at += length;
  }
}

}  // namespace travlex
