#include "forms/dev_file.h"

#include "screen/screen.h"

namespace travlex {

DevAnswers DevAnswersFromBytes(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  DevAnswers answers;
  for (std::size_t i = 0; i < answers.size() && i < lines.size(); ++i) answers[i] = std::string(lines[i]);
  return answers;
}

}  // namespace travlex
