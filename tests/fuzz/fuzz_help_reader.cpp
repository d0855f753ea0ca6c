// Arbitrary bytes as the contents of TRAVLEX.HLP. The topic asked for is
// taken from the input itself (the first byte gives its length), so the
// fuzzer can reach matching markers, and the result's shape is checked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view topic;
  if (!input.empty()) {
    const std::size_t n = std::min<std::size_t>(static_cast<uint8_t>(input[0]) % 16, size - 1);
    topic = input.substr(1, n);
    input.remove_prefix(1 + n);
  }
  const travlex::HelpTopic t = travlex::FindHelpTopic(input, topic);
  if (!t.found && !t.lines.empty()) std::abort();
  if (t.lines.size() > travlex::kHelpMaxLines) std::abort();
  for (const std::string& line : t.lines) {
    if (line.size() != travlex::kHelpTextWidth + 1 || line[0] != ' ') std::abort();
  }
  return 0;
}
