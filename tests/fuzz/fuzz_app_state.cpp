// Arbitrary bytes as ZEPT.000. The loader must either reject them or give a
// record that writes back to exactly the same bytes: nothing half-loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/app_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const travlex::AppStateLoad load = travlex::ParseAppState(bytes);
  if (load.state.has_value() == !load.error.empty()) std::abort();
  if (load.state && travlex::SerializeAppState(*load.state) != bytes) std::abort();
  return 0;
}
