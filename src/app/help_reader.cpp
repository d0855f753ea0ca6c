// The help file reader, kept apart from the viewer so that it depends on
// nothing but the bytes it is given.
#include <algorithm>

#include "app/help.h"
#include "screen/helpers.h"

namespace travlex {
namespace {

bool IsMarker(std::string_view line) { return !line.empty() && line.front() == '^'; }

std::string DisplayLine(std::string_view line) {
  std::string row(kHelpTextWidth + 1, ' ');
  const std::size_t n = std::min(line.size(), kHelpTextWidth);
  std::copy_n(line.begin(), n, row.begin() + 1);
  return row;
}

}  // namespace

std::string HelpTopicKey(std::string_view name) {
  std::string key(name);
  key.resize(static_cast<std::size_t>(TrimmedLength(key, 3)));
  UpperInPlace(key);
  return key;
}

HelpTopic FindHelpTopic(std::string_view fileBytes, std::string_view topic) {
  const std::string wanted = HelpTopicKey(topic);
  HelpTopic result;
  const auto lines = SplitTextLines(fileBytes);
  auto line = std::find_if(lines.begin(), lines.end(), [&](std::string_view l) {
    return IsMarker(l) && HelpTopicKey(l.substr(1)) == wanted;
  });
  if (line == lines.end()) return result;
  result.found = true;
  for (++line; line != lines.end() && !IsMarker(*line) && result.lines.size() < kHelpMaxLines; ++line) {
    result.lines.push_back(DisplayLine(*line));
  }
  return result;
}

}  // namespace travlex
