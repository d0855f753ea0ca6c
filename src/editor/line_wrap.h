// Breaking a line that is longer than the width, as typing and loading do.
#pragma once

#include <string>
#include <string_view>

namespace travlex {

// The text without trailing blanks.
std::string_view TrimRight(std::string_view text);
// The text without leading blanks.
std::string_view TrimLeft(std::string_view text);

struct LineSplit {
  std::string kept;     // what stays on the line, at most width characters
  std::string carried;  // what goes on, leading blanks still there
};
// The first width characters stay. When that break would fall inside a word
// the kept part is cut after its last space (which stays) and the word goes
// with the carried part; a part without a space is cut hard at the width.
LineSplit SplitAtWidth(std::string_view text, int width);

}  // namespace travlex
