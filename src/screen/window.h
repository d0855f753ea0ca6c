// Framed windows, the centred status message, the pick list and STRIP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace travlex {

// Per-call settings of WINDOW and WINDOW2. In/out as the callers expect: after
// the call the title is empty, shadow and explode are 0, and an invalid frame
// style has been corrected to 0.
struct WindowArgs {
  int frame = 1;
  int foreground = 7;
  int background = 0;
  int explode = 0;
  int shadow = 0;
  int titleAttr = -1;  // -1 border colour, 0-31 foreground on frame background, 32+ whole attribute
  std::string title;
  int page = 0;
};

// Box whose inside is top..bottom, left..right; the frame lies around it.
void WINDOW(Screen& s, int top, int left, int bottom, int right, WindowArgs& args);
// Same with frame styles 5 and 6 (style 6 draws frameChar everywhere).
void WINDOW2(Screen& s, int top, int left, int bottom, int right, WindowArgs& args,
             uint8_t frameChar = ' ');

// One-line message centred on column 40 of `row`. With answer keys: upper-cases
// them in place and waits for one, returned upper-cased. Without: waits for any
// key (ticks 0) or `ticks` clock ticks, and returns "". The box is restored.
std::string STATMSG(Screen& s, std::string_view message, std::string& answerKeys, int row,
                    uint8_t frameAttr, uint8_t textAttr, int ticks = 0, int page = 0);

// Scrolling list in a framed box (style 1) with a scroll bar on its right
// border; returns the chosen item, "" on Esc. items[0] is item 1 and has the
// width of the widest item; shorter items are shown padded to that width.
// The box stays on the screen.
std::string PickList(Screen& s, const std::vector<std::string>& items, int top, int left,
                     int bottom, uint8_t frameAttr, uint8_t normalAttr, uint8_t hiliteAttr,
                     int titleAttr, std::string title, int shadow);

// Removes characters of code 32 or less from both ends.
void STRIP(std::string& text);

}  // namespace travlex
