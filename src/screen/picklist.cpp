/*
 * Runs a modal pick list. It draws a framed window as wide as the first item, a scroll bar in the
 * column past the box, and the visible items, then polls keys until Enter or Esc. Keys become
 * moves through the shared key map and kMoves. apply changes the PickState, then drawList repaints
 * the visible rows and the thumb.
 */
#include <algorithm>
#include <array>
#include <optional>

#include "screen/key_map.h"
#include "screen/window.h"

namespace travlex {

namespace {

constexpr char kShade = static_cast<char>(176);
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;

enum class Move { Up, Down, PageUp, PageDown, First, Last, Choose, Cancel };

struct CommandMove {
  KeyCommand command;
  Move move;
};
constexpr auto kMoves = std::to_array<CommandMove>({
    {KeyCommand::Up, Move::Up},
    {KeyCommand::Down, Move::Down},
    {KeyCommand::PageUp, Move::PageUp},
    {KeyCommand::PageDown, Move::PageDown},
    {KeyCommand::Home, Move::First},
    {KeyCommand::End, Move::Last},
    {KeyCommand::Enter, Move::Choose},
    {KeyCommand::Esc, Move::Cancel},
});

// Keys the pick list does not bind, and bound commands missing from kMoves, give nullopt, and the
// loop ignores them.
std::optional<Move> moveFor(const KeyRead& k) {
  const KeyCommand command = LookUpKey(KeyUser::PickList, KeyPrefix::None, k);
  for (const CommandMove& m : kMoves) {
    if (m.command == command) return m.move;
  }
  return std::nullopt;
}

struct PickState {
  int count;
  int rows;
  int current = 1;
  int first = 1;
  // The row the thumb was last drawn on, so drawList can repaint it in the track colour before
  // drawing the new one.
  int thumbRow;
};

struct PickBox {
  int top, left, bottom, right;
  uint8_t frameAttr, normalAttr, hiliteAttr;
};

void drawScrollBar(Screen& s, const PickBox& b) {
  const int column = b.right + 1;
  for (int row = b.top + 1; row <= b.bottom - 1; ++row) {
    WriteAt(s, std::string(1, kShade), row, column, b.frameAttr);
  }
  WriteAt(s, std::string(1, kArrowUp), b.top, column, b.frameAttr);
  WriteAt(s, std::string(1, kArrowDown), b.bottom, column, b.frameAttr);
  WriteAt(s, std::string(1, kShade), b.top + 1, column, b.hiliteAttr);
}

void drawList(Screen& s, const PickBox& b, const std::vector<std::string>& items, PickState& st) {
  // Shorter items are padded so that a scrolled row leaves nothing behind.
  const std::size_t width = items.front().size();
  const int last = std::min(st.first + st.rows - 1, st.count);
  for (int i = st.first; i <= last; ++i) {
    std::string cell = items[static_cast<std::size_t>(i - 1)];
    if (cell.size() < width) cell.resize(width, ' ');
    WriteAt(s, " " + cell + " ", b.top + (i - st.first), b.left,
            i == st.current ? b.hiliteAttr : b.normalAttr);
  }
  const int column = b.right + 1;
  WriteAt(s, std::string(1, kShade), st.thumbRow, column, b.frameAttr);
  // The thumb runs from the row below the up arrow to the row above the down arrow. With 10 rows
  // and 50 items, item 25 puts it 3 rows below top+1, and the last item puts it at bottom-1.
  st.thumbRow = b.top + 1 + (st.rows - 3) * st.current / st.count;
  WriteAt(s, std::string(1, kShade), st.thumbRow, column, b.hiliteAttr);
}

void apply(Move m, PickState& st) {
  switch (m) {
    case Move::Up:
      // Up and Down move one item and scroll by one only when the current item leaves the visible
      // rows.
      if (st.current > 1 && --st.current < st.first) st.first = st.current;
      break;
    case Move::Down:
      if (st.current < st.count && ++st.current > st.first + st.rows - 1) ++st.first;
      break;
    case Move::PageUp:
      if (st.count <= st.rows) break;
      st.first = std::max(st.first - st.rows, 1);
      st.current = std::min(st.current, st.first + st.rows - 1);
      break;
    case Move::PageDown: {
      if (st.count <= st.rows) break;
      // Shows the next screenful without running past the end: 10 rows, 25 items and first 11 give
      // last 25 and first 16. A current item above the new top is pulled onto the screen.
      const int last = std::min(st.first + 2 * st.rows - 1, st.count);
      st.first = std::max(last - st.rows + 1, 1);
      st.current = std::max(st.current, st.first);
      break;
    }
    case Move::First:
      st.current = st.first = 1;
      break;
    case Move::Last:
      st.current = st.count;
      st.first = std::max(st.count - st.rows + 1, 1);
      break;
    case Move::Choose:
    case Move::Cancel:
      break;
  }
}

}  // namespace

std::string PickList(Screen& s, const std::vector<std::string>& items, int top, int left,
                     int bottom, uint8_t frameAttr, uint8_t normalAttr, uint8_t hiliteAttr,
                     int titleAttr, std::string title, int shadow) {
  if (items.empty()) return {};
  // Two columns wider than the first item, for the blank on each side of a row.
  const PickBox box{top, left, bottom, left + static_cast<int>(items.front().size()) + 2,
                    frameAttr, normalAttr, hiliteAttr};
  PickState st{.count = static_cast<int>(items.size()), .rows = bottom - top + 1,
               .thumbRow = top + 1};

  const ColorPair colour = SplitAttr(s, frameAttr);
  WindowArgs args{.frame = 1, .foreground = colour.foreground, .background = colour.background,
                  .shadow = shadow, .titleAttr = titleAttr, .title = std::move(title)};
  WINDOW(s, box.top, box.left, box.bottom, box.right, args);
  drawScrollBar(s, box);
  drawList(s, box, items, st);

  for (;;) {
    const KeyRead k = PollKey(s);
    // PollKey returns a zero key when nothing is waiting, so the host gets idle time instead of
    // the loop spinning.
    if (k.ascii == 0 && k.scan == 0) {
      s.pc.idle(std::nullopt);
      continue;
    }
    const std::optional<Move> m = moveFor(k);
    if (!m) continue;
    if (*m == Move::Choose) return items[static_cast<std::size_t>(st.current - 1)];
    if (*m == Move::Cancel) return {};
    apply(*m, st);
    drawList(s, box, items, st);
  }
}

}  // namespace travlex
