// The relay's output feed (mode tracker and screen model together) on
// arbitrary program output in arbitrary chunks: never a crash, the same
// boundaries and modes however the bytes are split, and a repaint that
// reproduces the alternate screen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "relay/output_tracker.h"
#include "relay/screen_model.h"

using travlex::OutputTracker;
using travlex::ScreenModel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int rows = 1 + data[0] % 40;
  const int columns = 2 + data[1] % 119;  // one column cannot hold a wide glyph at all
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  // Whole, and in chunks whose sizes come from the bytes themselves.
  OutputTracker whole;
  ScreenModel model(rows, columns);
  const std::size_t safeWhole = whole.feed(bytes);
  model.feed(bytes);

  OutputTracker split;
  std::size_t at = 0, lastSafe = 0;
  while (at < bytes.size()) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1 + static_cast<uint8_t>(bytes[at]) % 7);
    const std::size_t safe = split.feed(bytes.substr(at, n));
    if (safe > n) std::abort();
    if (safe > 0) lastSafe = at + safe;
    at += n;
  }
  if (split.atBoundary() != whole.atBoundary()) std::abort();
  if (split.modesSequence() != whole.modesSequence()) std::abort();
  if (safeWhole > 0 && lastSafe != safeWhole) std::abort();
  if (safeWhole > bytes.size()) std::abort();
  // What reopens a sequence left open opens one again; a cancel closes it.
  if (split.openSequence() != whole.openSequence()) std::abort();
  if (!whole.openSequence().empty()) {
    OutputTracker reopened;
    reopened.feed(whole.openSequence());
    if (reopened.atBoundary()) std::abort();
    reopened.feed("\x18");
    if (!reopened.atBoundary()) std::abort();
  }

  // Fed a line at a time, no line can be left out: the model must not
  // differ. (Cut anywhere else, libvterm itself may learn differently: it
  // does not join a combining mark that comes in a later write to a glyph in
  // the last column.)
  ScreenModel lineByLine(rows, columns);
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t nl = bytes.find('\n', from);
    const std::size_t to = nl == std::string_view::npos ? bytes.size() : nl + 1;
    lineByLine.feed(bytes.substr(from, to - from));
    from = to;
  }
  if (lineByLine.cursorRow() != model.cursorRow() || lineByLine.cursorColumn() != model.cursorColumn() ||
      lineByLine.alternateScreen() != model.alternateScreen() || !(lineByLine.pen() == model.pen())) {
    std::abort();
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (!(lineByLine.cell(r, c) == model.cell(r, c))) {
        std::fprintf(stderr, "cell %d,%d learned differently\n%s\n%s\n", r, c, model.text().c_str(),
                     lineByLine.text().c_str());
        std::abort();
      }
    }
  }

  if (model.cursorRow() < 0 || model.cursorRow() >= rows) std::abort();
  if (model.cursorColumn() < 0 || model.cursorColumn() >= columns) std::abort();

  // The repaint and the restore texts are themselves sane terminal output.
  OutputTracker replay;
  replay.feed(whole.modesSequence());
  replay.feed(model.repaintSequence());
  if (!replay.atBoundary()) std::abort();
  if (model.alternateScreen()) {
    ScreenModel copy(rows, columns);
    copy.feed("\x1b[?1049h" + model.repaintSequence());
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const auto& a = model.cell(r, c);
        const auto& b = copy.cell(r, c);
        if (a.width == 0 || c + a.width > columns) continue;  // a wide glyph that cannot fit
        if (a.chars[0] > ' ' && a.chars != b.chars) {
          std::fprintf(stderr, "cell %d,%d differs: %x %x / %x %x\nmodel:\n%s\nrepainted:\n%s\n", r, c, a.chars[0], a.chars[1], b.chars[0], b.chars[1],
                       model.text().c_str(),
                       copy.text().c_str());
          std::abort();
        }
      }
    }
  }
  return 0;
}
