// Terminal input under the kitty keyboard protocol, in arbitrary chunks: the
// decoder must never crash and must give the same items however the bytes
// are split; every key it finds must come back unchanged through the
// protocol's own encoding; the hotkey watch and the encoders must take any
// key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_chunks.h"
#include "relay/hotkey_watch.h"
#include "relay/key_encoder.h"
#include "host/kitty_keys.h"

using travlex::EncodeKey;
using travlex::EncodeKitty;
using travlex::HotkeyVerdict;
using travlex::HotkeyWatch;
using travlex::KeyEvent;
using travlex::KittyInputDecoder;
using travlex::ProgramKeyModes;
using travlex::TerminalInput;

namespace {

void Append(std::vector<TerminalInput>& to, const std::vector<TerminalInput>& from) {
  for (const TerminalInput& t : from) {
    if (!to.empty() && t.kind == TerminalInput::Kind::Passthrough &&
        to.back().kind == TerminalInput::Kind::Passthrough) {
      to.back().bytes += t.bytes;
    } else {
      to.push_back(t);
    }
  }
}

void RoundTrip(const KeyEvent& e) {
  constexpr int kNoText = 15;
  KeyEvent expected = e;
  expected.text.clear();
  if (!(e.mods & travlex::kmod::kShift)) expected.shifted = 0;
  KittyInputDecoder d;
  std::vector<TerminalInput> again = d.feed(EncodeKitty(e, kNoText));
  if (again.size() != 1 || again[0].kind != TerminalInput::Kind::Key ||
      !(again[0].key == expected)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  uint32_t seed = data[0] * 2654435761u + 1;
  const int programFlags = data[1] & 0x3F;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  KittyInputDecoder whole;
  std::vector<TerminalInput> expected;
  Append(expected, whole.feed(bytes));
  Append(expected, whole.flush());
  if (whole.pending()) std::abort();

  KittyInputDecoder chunked;
  std::vector<TerminalInput> got;
  travlex::fuzz::ForEachChunk(bytes, seed, 9, [&](std::string_view part) { Append(got, chunked.feed(part)); });
  Append(got, chunked.flush());
  if (got != expected) std::abort();

  HotkeyWatch watch(travlex::Hotkey{3, 57});
  const ProgramKeyModes modes{(programFlags & 32) != 0, (programFlags & 16) != 0,
                              programFlags & 31};
  for (const TerminalInput& t : expected) {
    if (t.kind != TerminalInput::Kind::Key) continue;
    RoundTrip(t.key);
    const HotkeyVerdict v = watch.feed(t.key);
    if (v == HotkeyVerdict::PopUp && (watch.shift().flags & 0x0F) != 0) std::abort();
    if (v == HotkeyVerdict::PopUp) watch.poppedUp();
    (void)EncodeKey(t.key, modes);
    (void)EncodeKey(t.key, ProgramKeyModes{});
  }
  return 0;
}
