// The resident part: one small process between the real terminal and a
// pseudo-terminal running the command interpreter. It passes everything
// through, watches for the hotkey, freezes the program and starts TRAVLEX
// over it, gives the program its screen back when TRAVLEX ends, and serves
// the control socket.
#pragma once

#include "relay/handoff.h"

namespace travlex {

// Runs until the interpreter ends, the copy is removed or a signal ends it;
// the return value is the process's exit code. The terminal and the files
// are cleaned up on every way out.
int RunRelay(RelaySetup setup);

}  // namespace travlex
