#include "host/terminal_probe.h"

namespace travlex {

std::optional<ProbeVerdict> TerminalProbe::feed(std::string_view bytes) {
  if (verdict_) {
    typedAhead_ += bytes;
    return verdict_;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (const TerminalInput& in : decoder_.feed(bytes.substr(i, 1))) {
      switch (in.kind) {
        case TerminalInput::Kind::KittyFlags:
          answered_ = true;
          flags_ = in.flags;
          break;
        case TerminalInput::Kind::DeviceAttributes:
          verdict_ = ProbeVerdict{answered_, answered_ ? flags_ : 0};
          break;
        case TerminalInput::Kind::Passthrough:
          typedAhead_ += in.bytes;
          break;
        case TerminalInput::Kind::Key:
          break;  // no key is reported as an escape code before we ask
      }
    }
    if (verdict_) {
      typedAhead_ += bytes.substr(i + 1);
      return verdict_;
    }
  }
  return std::nullopt;
}

ProbeVerdict TerminalProbe::timedOut() {
  if (!verdict_) {
    for (const TerminalInput& in : decoder_.flush()) {
      if (in.kind == TerminalInput::Kind::Passthrough) typedAhead_ += in.bytes;
    }
    // An answer to the protocol query alone still tells it is there.
    verdict_ = ProbeVerdict{answered_, answered_ ? flags_ : 0};
  }
  return *verdict_;
}

}  // namespace travlex
