/*
 * Wraps nettle's SHA-256 for this program. add feeds bytes in any number of pieces, and hex
 * finishes the digest as 64 lower-case hexadecimal characters; Sha256Hex does both for one buffer.
 */
#include "report/sha256.h"

namespace travlex {

void Sha256::add(std::string_view bytes) {
  sha256_update(&state, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
}

std::string Sha256::hex() {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&state, sizeof digest, digest);
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 h;
  h.add(bytes);
  return h.hex();
}

}  // namespace travlex
