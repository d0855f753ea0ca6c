// Terminal input in arbitrary chunks: the decoder must never crash, must give
// the same events however the bytes are split, and must be idle after a flush.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/key_decoder.h"

using travlex::InputEvent;
using travlex::KeyDecoder;

namespace {

void Append(std::vector<InputEvent>& to, const std::vector<InputEvent>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

void Check(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    if (e.type == InputEvent::Type::ShiftFlags && (e.value & ~0x0F) != 0) std::abort();
    if (e.type == InputEvent::Type::ToggleFlags && e.value != 0x10 && e.value != 0x20 &&
        e.value != 0x40) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the rest is cut into reads.
  uint32_t seed = data[0] * 2654435761u + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  KeyDecoder whole;
  std::vector<InputEvent> expected = whole.feed(bytes);
  Append(expected, whole.flush());
  if (whole.pending()) std::abort();
  Check(expected);

  KeyDecoder chunked;
  std::vector<InputEvent> got;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t len = 1 + (seed >> 16) % 9;
    Append(got, chunked.feed(bytes.substr(pos, len)));
    pos += len;
  }
  Append(got, chunked.flush());
  if (got != expected) std::abort();

  // Pauses anywhere: anything goes, but it must stay sane.
  KeyDecoder paused;
  pos = 0;
  while (pos < bytes.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t len = 1 + (seed >> 16) % 5;
    Check(paused.feed(bytes.substr(pos, len)));
    if ((seed >> 8) & 1) Check(paused.flush());
    pos += len;
  }
  Check(paused.flush());
  if (paused.pending()) std::abort();
  return 0;
}
