// Arbitrary bytes as ZEPT.000. The loader must either reject them or give a
// record that writes back to exactly the same bytes: nothing half-loaded.
// When the first byte is odd the rest is wrapped in a header with the right
// length and checksum, so that the payload reader itself is reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/app_state.h"

namespace {

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Wrapped(std::string_view payload) {
  const std::string good = travlex::SerializeAppState(travlex::AppState{});
  std::string out = good.substr(0, 14);  // the magic
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint32_t>(payload.size()), 4);
  PutLe(out, Crc32(payload), 4);
  return out + std::string(payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string bytes(input);
  if (!input.empty() && (input[0] & 1)) bytes = Wrapped(input.substr(1));
  const travlex::AppStateLoad load = travlex::ParseAppState(bytes);
  if (load.state.has_value() == !load.error.empty()) std::abort();
  if (load.state && travlex::SerializeAppState(*load.state) != bytes) std::abort();
  return 0;
}
