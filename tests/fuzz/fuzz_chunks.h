// Bytes cut into reads of pseudo-random lengths, as a terminal or a
// pseudo-terminal may deliver them; `seed` moves on with every cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace travlex::fuzz {

template <class Feed>
void ForEachChunk(std::string_view bytes, uint32_t& seed, std::size_t longest, Feed feed) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t len = 1 + (seed >> 16) % longest;
    feed(bytes.substr(pos, len));
    pos += len;
  }
}

}  // namespace travlex::fuzz
