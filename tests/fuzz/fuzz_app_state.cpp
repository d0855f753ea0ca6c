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

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Wrapped(std::string_view payload) {
  const std::string good = travlex::SerializeAppState(travlex::AppState{});
  std::string out = good.substr(0, 16);  // the magic and the version
  PutLe(out, static_cast<uint32_t>(payload.size()), 4);
  PutLe(out, travlex::AppStateChecksum(payload), 4);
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
