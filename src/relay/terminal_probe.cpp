#include "relay/terminal_probe.h"

namespace travlex {

std::optional<ProbeVerdict> TerminalProbe::feed(std::string_view bytes) {
  for (const TerminalInput& in : decoder_.feed(bytes)) {
    switch (in.kind) {
      case TerminalInput::Kind::KittyFlags:
        if (!verdict_) {
          answered_ = true;
          flags_ = in.flags;
        }
        break;
      case TerminalInput::Kind::DeviceAttributes:
        if (!verdict_) verdict_ = ProbeVerdict{answered_, answered_ ? flags_ : 0};
        break;
      case TerminalInput::Kind::Passthrough:
        typedAhead_ += in.bytes;
        break;
      case TerminalInput::Kind::Key:
        break;  // no key comes as an escape code before the protocol is on
    }
  }
  return verdict_;
}

// An unfinished sequence is left waiting: it is most likely the start of a
// late answer, which must not reach the program as typed keys.
ProbeVerdict TerminalProbe::timedOut() {
  // An answer to the protocol query alone still tells it is there.
  if (!verdict_) verdict_ = ProbeVerdict{answered_, answered_ ? flags_ : 0};
  return *verdict_;
}

}  // namespace travlex
