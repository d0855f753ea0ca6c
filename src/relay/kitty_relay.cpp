#include "relay/kitty_relay.h"

namespace travlex {

RoutedKeys KittyRelay::fromTerminal(std::string_view bytes) {
  RoutedKeys out;
  route(decoder_.feed(bytes), out);
  return out;
}

RoutedKeys KittyRelay::flush() {
  RoutedKeys out;
  route(decoder_.flush(), out);
  return out;
}

bool KittyRelay::isFallback(const KeyEvent& event) const { return IsFallbackKey(event, fallback_); }

// Everything after a pop-up request in the same read is dropped, as the
// hotkey watch would drop it until TRAVLEX is up; the watch still follows
// the shift keys in it.
void KittyRelay::route(const std::vector<TerminalInput>& inputs, RoutedKeys& out) {
  for (const TerminalInput& in : inputs) {
    if (out.popUp) {
      if (in.kind == TerminalInput::Kind::Key && watching_) watch_.feed(in.key);
      continue;
    }
    switch (in.kind) {
      case TerminalInput::Kind::Passthrough:
        out.toProgram += in.bytes;
        break;
      case TerminalInput::Kind::KittyFlags:
      case TerminalInput::Kind::DeviceAttributes:
        break;  // a late answer to the query at start-up
      case TerminalInput::Kind::Key: {
        const HotkeyVerdict verdict = watching_ ? watch_.feed(in.key) : HotkeyVerdict::Pass;
        if (verdict == HotkeyVerdict::Pass && isFallback(in.key)) {
          out.popUp = true;
        } else if (verdict == HotkeyVerdict::PopUp) {
          out.popUp = true;
        } else if (verdict == HotkeyVerdict::Pass) {
          out.toProgram += EncodeKey(in.key, output_.modes());
        }
        break;
      }
    }
  }
}

}  // namespace travlex
