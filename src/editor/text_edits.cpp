#include <algorithm>
#include <optional>

#include "editor/line_wrap.h"
#include "editor/text_editor.h"

namespace travlex::editor {
namespace {

std::size_t widthOf(const Editor& e) { return static_cast<std::size_t>(e.w.width); }

// Word wrap of a line longer than the width, from line n on: the kept part
// stays, the rest goes to new lines below. Returns where line n was cut and
// how many blanks left the front of the carried part, for the cursor.
struct WrapCut {
  std::size_t kept = 0;
  std::size_t blanksDropped = 0;
};
std::optional<WrapCut> wrapFrom(Editor& e, int n, std::string text) {
  std::optional<WrapCut> first;
  while (text.size() > widthOf(e)) {
    if (e.count >= e.w.maxLines) {
      NoRoom(e);
      return first;
    }
    const LineSplit split = SplitAtWidth(text, e.w.width);
    const std::string_view carried = TrimLeft(split.carried);
    if (!first) first = WrapCut{split.kept.size(), split.carried.size() - carried.size()};
    StoreLine(e, n, split.kept);
    InsertLine(e, n, carried);
    text = std::string(carried);
    ++n;
  }
  return first;
}

// Wrap off: the characters beyond the width move to the front of the
// following line, whose own excess moves on in turn; nothing reaches the
// last allowed line, so excess there is dropped.
void carryFrom(Editor& e, int n, std::string text) {
  for (;;) {
    text = std::string(TrimRight(text));
    if (text.size() <= widthOf(e)) {
      StoreLine(e, n, text);
      return;
    }
    const std::string excess = text.substr(widthOf(e));
    StoreLine(e, n, text.substr(0, widthOf(e)));
    if (n + 1 >= e.w.maxLines) return;
    text = excess + LineText(e, n + 1);
    ++n;
  }
}

// The first word of a line: its leading blanks and the characters up to the next space.
std::size_t firstWordEnd(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  const std::size_t end = line.find(' ', start);
  return end == std::string::npos ? line.size() : end;
}

// Pulls words up from the following lines while they fit, from line `current`
// to the end of the paragraph (an empty line or the last line).
void reflow(Editor& e, int current) {
  while (current < e.count) {
    const std::string line = LineText(e, current);
    const std::string next = LineText(e, current + 1);
    if (line.empty() || next.empty()) return;
    const bool leadingBlank = next.front() == ' ';
    const std::size_t wordEnd = firstWordEnd(next);
    const std::string joined = line + (leadingBlank ? "" : " ") + next.substr(0, wordEnd);
    const std::size_t limit = widthOf(e) - (leadingBlank ? 1 : 0);
    if (joined.size() > limit) {
      ++current;
      continue;
    }
    const std::string rest = wordEnd < next.size() ? next.substr(wordEnd + 1) : std::string();
    StoreLine(e, current, joined);
    if (TrimRight(rest).empty()) {
      DeleteLine(e, current + 1);
    } else {
      StoreLine(e, current + 1, rest);
    }
  }
}

// After a typed character at column k of line n fitted on its line.
void advanceAfterTyping(Editor& e, int n, int k) {
  if (!e.wrap && k >= e.w.width && n < e.w.maxLines) {
    MoveTo(e, n + 1, 1);
  } else {
    MoveTo(e, n, k + 1);
  }
}

// False when there was no room and nothing changed.
bool wrapTyped(Editor& e, int n, int k, const std::string& text) {
  const std::optional<WrapCut> cut = wrapFrom(e, n, text);
  if (!cut) return false;
  const auto column = static_cast<std::size_t>(k);
  if (column <= cut->kept) {
    MoveTo(e, n, k + 1);
    return true;
  }
  // The character went down with the carried part (or was a blank dropped from its front).
  const std::size_t onNext = column - cut->kept;
  const std::size_t at = onNext > cut->blanksDropped ? onNext - cut->blanksDropped : 0;
  // The new line is shown from its start, not scrolled as the full line was.
  e.firstCol = 1;
  MoveTo(e, n + 1, static_cast<int>(at) + 1);
  reflow(e, n + 1);
  return true;
}

// Removes the character at column k; the rest of the line closes up.
std::string withoutChar(std::string record, int k) {
  const auto at = static_cast<std::size_t>(k - 1);
  if (at < record.size()) {
    record.erase(at, 1);
    record.push_back(' ');
  }
  return record;
}

bool isBlankAt(const std::string& record, int k) {
  return k < 1 || k > static_cast<int>(record.size()) || record[static_cast<std::size_t>(k - 1)] == ' ';
}

// Overwrite-state rub-out of column k: a character between two non-blanks
// becomes a space, anything else closes up.
std::string rubbedOut(const std::string& record, int k) {
  if (!isBlankAt(record, k - 1) && !isBlankAt(record, k + 1)) {
    std::string blanked = record;
    blanked[static_cast<std::size_t>(k - 1)] = ' ';
    return blanked;
  }
  return withoutChar(record, k);
}

void setChar(Editor& e, int n, int k, char c) {
  std::string record = Record(e, n);
  if (k >= 1 && k <= e.w.width) record[static_cast<std::size_t>(k - 1)] = c;
  StoreLine(e, n, record);
}

// Backspace at column 1 in the Insert state: the line joins the end of the previous one.
void joinWithPrevious(Editor& e, int n) {
  const std::string removed = n <= e.count ? LineText(e, n) : std::string();
  const std::string previous = LineText(e, n - 1);
  if (n <= e.count) DeleteLine(e, n);
  const std::string joined = previous.empty() ? removed : previous + " " + removed;
  if (joined.size() <= widthOf(e)) {
    StoreLine(e, n - 1, joined);
  } else if (e.wrap) {
    wrapFrom(e, n - 1, joined);
  } else {
    carryFrom(e, n - 1, joined);
  }
  MoveTo(e, n - 1, static_cast<int>(previous.size()) + 1);
}

}  // namespace

bool TypeChar(Editor& e, uint8_t c) {
  const int n = e.line();
  const int k = e.column();
  if (n > e.count && !StoreLine(e, n, "")) return false;
  const std::string record = Record(e, n);
  const auto before = static_cast<std::size_t>(k - 1);
  const std::size_t after = InsertOn(e) ? before : before + 1;
  std::string text = record.substr(0, before) + static_cast<char>(c) +
                     (after < record.size() ? record.substr(after) : std::string());
  text = std::string(TrimRight(text));
  if (text.size() < static_cast<std::size_t>(k)) text.resize(static_cast<std::size_t>(k), ' ');
  if (text.size() <= widthOf(e)) {
    StoreLine(e, n, text);
    advanceAfterTyping(e, n, k);
    return true;
  }
  if (e.wrap) return wrapTyped(e, n, k, text);
  carryFrom(e, n, text);
  advanceAfterTyping(e, n, k);
  return true;
}

void NewLine(Editor& e) {
  const int n = e.line();
  if (!InsertOn(e) && n < e.count) {
    MoveTo(e, n + 1, 1);
    return;
  }
  if (std::max(e.count, n) >= e.w.maxLines) {
    NoRoom(e);
    return;
  }
  if (n > e.count) StoreLine(e, n, "");
  const std::string record = Record(e, n);
  const auto at = std::min(static_cast<std::size_t>(e.column() - 1), record.size());
  StoreLine(e, n, record.substr(0, at));
  InsertLine(e, n, TrimRight(record.substr(at)));
  MoveTo(e, n + 1, 1);
}

void RubOut(Editor& e) {
  const int n = e.line();
  const bool insert = InsertOn(e);
  const bool changes = e.count > 0 && n <= e.count;
  if (e.cursorCol > e.w.left) {
    --e.cursorCol;
    if (!changes) return;
    const std::string record = Record(e, n);
    StoreLine(e, n, insert ? withoutChar(record, e.column()) : rubbedOut(record, e.column()));
    return;
  }
  if (e.firstCol > 1) {
    --e.firstCol;
    if (!changes) return;
    if (insert) {
      StoreLine(e, n, withoutChar(Record(e, n), e.column()));
    } else {
      setChar(e, n, e.column(), ' ');
    }
    return;
  }
  if (n == 1) return;
  if (!insert) {
    MoveTo(e, n - 1, static_cast<int>(LineText(e, n - 1).size()) + 1);
    return;
  }
  joinWithPrevious(e, n);
}

void DeleteChar(Editor& e) {
  const int n = e.line();
  if (e.count == 0 || n > e.count) return;
  StoreLine(e, n, withoutChar(Record(e, n), e.column()));
}

void NextTab(Editor& e) {
  const int k = e.column();
  const int stop = std::min((k - 1) / 8 * 8 + 9, e.w.width);
  for (int i = k; i < stop; ++i) {
    if (InsertOn(e)) {
      if (!TypeChar(e, ' ')) return;
    } else {
      MoveRight(e);
    }
  }
}

}  // namespace travlex::editor
