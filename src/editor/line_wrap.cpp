/*
 * Trims blanks and makes the single break of a too-long line into the part kept and the part
 * carried on.
 */
#include "editor/line_wrap.h"

namespace travlex {

std::string_view TrimRight(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view TrimLeft(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// Example: "hello world" at width 8 breaks inside "world", so the cut moves after the space at
// index 5: kept "hello ", carried "world". A width below 1 carries everything.
LineSplit SplitAtWidth(std::string_view text, int width) {
  if (width < 1) return {{}, std::string(text)};
  const auto w = static_cast<std::size_t>(width);
  if (text.size() <= w) return {std::string(text), {}};
  std::size_t cut = w;
  const bool insideWord = text[w - 1] != ' ' && text[w] != ' ';
  if (insideWord) {
    const std::size_t space = text.substr(0, w).find_last_of(' ');
    if (space != std::string_view::npos) cut = space + 1;
  }
  return {std::string(text.substr(0, cut)), std::string(text.substr(cut))};
}

}  // namespace travlex
