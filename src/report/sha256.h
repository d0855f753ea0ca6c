// SHA-256 for the collected facts and for telling reports apart.
#pragma once

#include <string>
#include <string_view>

#include <nettle/sha2.h>

namespace travlex {

struct Sha256 {
  Sha256() { sha256_init(&state); }
  void add(std::string_view bytes);
  std::string hex();  // lower-case hexadecimal; ends this digest
  sha256_ctx state{};
};

std::string Sha256Hex(std::string_view bytes);

}  // namespace travlex
