// Terminal input in arbitrary chunks: the decoder must never crash, must give
// the same events however the bytes are split, and must be idle after a flush.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_chunks.h"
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
  travlex::fuzz::ForEachChunk(bytes, seed, 9, [&](std::string_view part) { Append(got, chunked.feed(part)); });
  Append(got, chunked.flush());
  if (got != expected) std::abort();

  // Pauses anywhere: anything goes, but it must stay sane.
  KeyDecoder paused;
  travlex::fuzz::ForEachChunk(bytes, seed, 5, [&](std::string_view part) {
    Check(paused.feed(part));
    if ((seed >> 8) & 1) Check(paused.flush());
  });
  Check(paused.flush());
  if (paused.pending()) std::abort();
  return 0;
}
