/*
 * Shows a one-line message in a framed box centred on the screen, waits for an answer key, any key
 * or a number of ticks, and then restores what lay under the box.
 */
#include "screen/helpers.h"
#include "screen/window.h"

namespace travlex {

std::string STATMSG(Screen& s, std::string_view message, std::string& answerKeys, int row,
                    uint8_t frameAttr, uint8_t textAttr, int ticks, int page) {
  const int n = static_cast<int>(message.size());
  // For a 10-character message, left is 34 and right is 45. The text fills columns 35 to 44 with a
  // blank on each side, and the frame takes columns 33 and 46.
  const int left = 39 - n / 2;
  const int right = left + n + 1;
  // Two columns beyond the frame on each side, as the callers expect them back.
  const CellBuffer under = SaveBox(s, row - 1, left - 2, row + 1, right + 2, page);

  const ColorPair colour = SplitAttr(s, frameAttr);
  WindowArgs box{.frame = 1, .foreground = colour.foreground, .background = colour.background,
                 .page = page};
  WINDOW2(s, row, left, row, right, box);
  WriteAt(s, message, row, left + 1, textAttr, page);

  std::string answer;
  if (!answerKeys.empty()) {
    UpperInPlace(answerKeys);
    // GetKeyInSet returns at once on an empty answer, so answer needs one character for the key to
    // land in.
    answer.assign(1, ' ');
    GetKeyInSet(s, answerKeys, answer);
  } else if (ticks == 0) {
    ReadKey(s);
  } else {
    WaitTicks(s, ticks);
  }

  RestoreBox(s, under, row - 1, left - 2, row + 1, right + 2, page);
  return answer;
}

}  // namespace travlex
