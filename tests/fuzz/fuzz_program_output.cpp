// A program's output in arbitrary chunks: the filter must never crash, must
// give the same bytes, answers and modes however the output is split, must
// only ever drop bytes (never invent any but the relay's own key flags at a
// screen switch or a reset), and must keep flags in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_chunks.h"
#include "relay/program_key_modes.h"
#include "relay/terminal_probe.h"

using travlex::FilteredOutput;
using travlex::ProgramKeyModes;
using travlex::ProgramOutputFilter;

namespace {

bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

// The output without the relay's own key flags: the program's never pass.
std::string WithoutRelayFlags(std::string out) {
  for (std::string_view flags : {travlex::kEnableKeys, travlex::kDisableKeys}) {
    for (std::size_t at; (at = out.find(flags)) != std::string::npos;) out.erase(at, flags.size());
  }
  return out;
}

bool Same(const ProgramKeyModes& a, const ProgramKeyModes& b) {
  return a.cursorKeysApplication == b.cursorKeysApplication &&
         a.keypadApplication == b.keypadApplication && a.kittyFlags == b.kittyFlags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  uint32_t seed = data[0] * 2654435761u + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  ProgramOutputFilter whole;
  const FilteredOutput expected = whole.feed(bytes);
  if (!IsSubsequence(WithoutRelayFlags(expected.toTerminal), bytes)) std::abort();
  if (whole.modes().kittyFlags < 0 || whole.modes().kittyFlags > 31) std::abort();

  ProgramOutputFilter chunked;
  FilteredOutput got;
  travlex::fuzz::ForEachChunk(bytes, seed, 9, [&](std::string_view part) {
    const FilteredOutput o = chunked.feed(part);
    got.toTerminal += o.toTerminal;
    got.toProgram += o.toProgram;
  });
  if (got.toTerminal != expected.toTerminal || got.toProgram != expected.toProgram ||
      !Same(chunked.modes(), whole.modes())) {
    std::abort();
  }
  return 0;
}
