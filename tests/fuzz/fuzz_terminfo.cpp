// Arbitrary bytes as a compiled terminfo entry: never a read outside them,
// and bytes after a whole entry change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/terminal_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that the sanitizer sees any read past it.
  const std::string entry(reinterpret_cast<const char*>(data), size);
  const auto has = travlex::TerminfoHasCursorAddressing(entry);
  if (has) {
    const auto longer = travlex::TerminfoHasCursorAddressing(entry + std::string(64, '\xFF'));
    if (longer != has) std::abort();
  }
  return 0;
}
