#include "app/config_block.h"

namespace travlex {

// The block as the executable carries it. The build writes the real
// positions into the position texts, and setup screens rewrite the fields in
// the file, so the program reads it only through ConfigBlockImage().
__attribute__((used, retain, section(".travlex_config")))
const std::array<char, layout::kBlockSize> kConfigBlock = layout::DeliveredBlock();

std::string ConfigBlockImage() {
  // Volatile reads: the bytes in the loaded image are the stamped ones, not
  // the initialiser the compiler knows.
  const volatile char* p = kConfigBlock.data();
  std::string image(layout::kBlockSize, ' ');
  for (std::size_t i = 0; i < layout::kBlockSize; ++i) image[i] = p[i];
  return image;
}

}  // namespace travlex
