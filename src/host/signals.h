// What TRAVLEX does with each signal whose default would end (or stop) it,
// so that no signal leaves the terminal raw or a file half-written.
#pragma once

#include <vector>

namespace travlex {

enum class SignalRole {
  End,       // ends the program as closing the terminal would
  Crash,     // the terminal given back, then the default action (a core)
  Ignore,    // SIGPIPE; SIGXFSZ, whose write then fails as a write error
  Resize,    // SIGWINCH
  Continue,  // SIGCONT
  Stop,      // SIGTSTP: the terminal given back while stopped
};

struct SignalRule {
  int sig;
  SignalRole role;
};

// Every signal TRAVLEX takes over while it holds the terminal, real-time
// signals included.
std::vector<SignalRule> SignalRules();

// In a started program, before exec: the dispositions it should inherit
// (an ignored signal stays ignored across exec).
void DefaultSignalsForChild();

}  // namespace travlex
