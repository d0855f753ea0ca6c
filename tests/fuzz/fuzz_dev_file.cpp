// Arbitrary bytes as the contents of DEV.DAT. Every answer must be one line
// of the input, and the answers written back as the form writes them must
// read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "forms/dev_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const travlex::DevAnswers answers = travlex::DevAnswersFromBytes(input);
  std::string written;
  for (const std::string& a : answers) {
    if (a.find_first_of("\r\n\x1A") != std::string::npos) std::abort();
    if (!a.empty() && input.find(a) == std::string_view::npos) std::abort();
    written += a + "\r\n";
  }
  if (travlex::DevAnswersFromBytes(written) != answers) std::abort();
  return 0;
}
