// The help file reader, kept apart from the viewer so that it depends on
// nothing but the bytes it is given.
#include <algorithm>

#include "help/help.h"
#include "screen/helpers.h"

namespace travlex {
namespace {

constexpr char kEndOfFile = 0x1A;  // DOS text files may end with Ctrl-Z
constexpr std::string_view kLineBreaks{"\r\n\x1A", 3};

// Takes the next line off the front of `rest`; false at the end of the file.
bool NextLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty() || rest.front() == kEndOfFile) return false;
  const std::size_t end = rest.find_first_of(kLineBreaks);
  if (end == std::string_view::npos) {
    line = rest;
    rest = {};
    return true;
  }
  line = rest.substr(0, end);
  std::size_t next = end;
  if (rest[end] != kEndOfFile) {
    next = end + 1;
    if (rest[end] == '\r' && next < rest.size() && rest[next] == '\n') ++next;
  }
  rest.remove_prefix(next);
  return true;
}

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
  std::string_view rest = fileBytes;
  std::string_view line;
  while (!result.found && NextLine(rest, line)) {
    result.found = IsMarker(line) && HelpTopicKey(line.substr(1)) == wanted;
  }
  if (!result.found) return result;
  while (result.lines.size() < kHelpMaxLines && NextLine(rest, line) && !IsMarker(line)) {
    result.lines.push_back(DisplayLine(line));
  }
  return result;
}

}  // namespace travlex
