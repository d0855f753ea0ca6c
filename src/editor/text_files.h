// The free-text files: loading one into the line store, saving it back.
// One line per text line, trailing blanks and control characters removed,
// each ended by CR LF; an empty text is an empty file.
#pragma once

#include <string_view>

#include "screen/helpers.h"
#include "screen/screen.h"

namespace travlex {

struct LoadedText {
  int count = 0;      // lines stored
  bool full = false;  // the file held more than maxLines lines could take
  int error = 0;      // the file exists but could not be read
};

// Reads a text file into records 1..count of the store, each padded to
// width. A line longer than width is word-wrapped (wrapLong), else cut into
// pieces of width (cutLong), else cut at width. A missing file gives count 0
// and error 2.
LoadedText LOADED2(Screen& s, std::string_view fileName, RecordBlock& store, int maxLines,
                   int width, bool wrapLong, bool cutLong);

// Writes lines 1..count of the store to the file, replacing it atomically;
// 0 or the error code.
int SAVEED2(Screen& s, std::string_view fileName, const RecordBlock& store, int count, int width);

}  // namespace travlex
