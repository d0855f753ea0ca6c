// Options of the field editor, kept between edits.
#pragma once

#include <cstdint>

namespace travlex {

struct EditDefaults {
  uint8_t fill = 176;
  bool extendedKeysLeave = true;
  bool beepOnInvalid = true;
  bool beepWhenFull = true;
  int startPosition = 1;     // SetFieldEntry; 0 counts as 1
  bool leaveWhenFull = false;
  bool upperCase = false;    // SetFieldKeys
  bool tabLeaves = true;
};

}  // namespace travlex
