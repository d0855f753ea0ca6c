// Whether the real terminal speaks the kitty keyboard protocol, asked once
// at installation. The relay writes kProbeQuery, feeds every reply byte to
// TerminalProbe::feed until it gives a verdict, and calls timedOut() when no
// verdict came within its short wait (xterm, tmux, GNU screen and the Linux
// console answer the attributes request, which comes back last, but a
// terminal that answers nothing must not hang start-up). Keys typed
// meanwhile are kept in typedAhead() for the program. The answers go on
// being watched for by the TerminalAnswers the probe asked on, which the
// relay takes back (answers()) to read the terminal with: an answer that
// comes late never reaches the program. Where the protocol is there, the
// relay writes kEnableKeys and, when it leaves, kDisableKeys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "relay/terminal_answers.h"

namespace travlex {

// The protocol query, then the primary device attributes request: every
// terminal answers the second, so its answer ends the wait.
inline constexpr std::string_view kProbeQuery = "\x1b[?u\x1b[c";
// Push flags 1, 2 and 8 (disambiguate, event types, every key as an escape
// code) on the terminal's stack, and pop them again.
inline constexpr std::string_view kEnableKeys = "\x1b[>11u";
inline constexpr std::string_view kDisableKeys = "\x1b[<u";

struct ProbeVerdict {
  bool supported = false;
  int flags = 0;  // the terminal's flags before ours were pushed
  bool operator==(const ProbeVerdict&) const = default;
};

class TerminalProbe {
 public:
  // Notes the two questions of kProbeQuery on `answers`, which may still
  // wait for answers to earlier ones.
  explicit TerminalProbe(TerminalAnswers answers = {});
  std::optional<ProbeVerdict> feed(std::string_view bytes,
                                   TerminalAnswers::Clock::time_point now = {});
  ProbeVerdict timedOut();
  const std::string& typedAhead() const { return typedAhead_; }
  TerminalAnswers& answers() { return answers_; }

 private:
  TerminalAnswers answers_;
  int flagsTicket_ = 0;
  int attributesTicket_ = 0;
  std::optional<ProbeVerdict> verdict_;
  bool answered_ = false;
  int flags_ = 0;
  std::string typedAhead_;
};

}  // namespace travlex
