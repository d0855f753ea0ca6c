#include "relay/terminal_probe.h"

#include <utility>

namespace travlex {

TerminalProbe::TerminalProbe(TerminalAnswers answers) : answers_(std::move(answers)) {
  flagsTicket_ = answers_.ask(Question::KeyboardFlags);
  attributesTicket_ = answers_.ask(Question::DeviceAttributes);
}

std::optional<ProbeVerdict> TerminalProbe::feed(std::string_view bytes, TerminalAnswers::Clock::time_point now) {
  const SortedInput in = answers_.feed(bytes, now);
  typedAhead_ += in.keys;
  for (const Answer& a : in.answers) {
    if (verdict_) break;  // an answer after the wait changes nothing
    if (a.ticket == flagsTicket_) {
      answered_ = true;
      flags_ = a.flags;
    } else if (a.ticket == attributesTicket_) {
      verdict_ = ProbeVerdict{answered_, answered_ ? flags_ : 0};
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
