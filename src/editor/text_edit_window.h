// A framed window in which the tester writes a block of text: word wrap,
// insert and overwrite, WordStar keys, position and state on the top border.
#pragma once

#include <cstdint>
#include <string>

#include "screen/helpers.h"
#include "screen/screen.h"

namespace travlex {

// The window and its limits. top..bottom, left..right is the text area; the
// frame lies around it. explode comes back 0; everything else is unchanged.
struct TextWindow {
  int top = 8, left = 10, bottom = 19, right = 69;
  int frame = 1;
  uint8_t frameAttr = 0x0F;
  uint8_t textAttr = 0x07;
  int explode = 0;
  int shadow = 0;
  int titleColor = 7;  // colour number of the indicators (on the frame background)
  std::string title;
  int maxLines = 20;
  int width = 60;      // characters per line; records of the store are this long
  bool status = true;  // position and states on the top border
  int page = 0;
};

// Edits records 1..count of the store until Esc or Ctrl-K D. count and wrap
// are the caller's and come back changed; the Insert state is the BIOS one.
// The hardware cursor ends where it was, hidden.
void TextEditWindow(Screen& s, TextWindow& w, RecordBlock& store, int& count, bool& wrap);

}  // namespace travlex
