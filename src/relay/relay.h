// The resident part: one small process between the real terminal and a
// pseudo-terminal running the command interpreter. It passes everything
// through, watches for the hotkey, freezes the program and starts TRAVLEX
// over it, gives the program its screen back when TRAVLEX ends, and serves
// the control socket.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/unique_fd.h"

namespace travlex {

struct RelaySetup {
  UniqueFd listen;  // control socket, listening
  UniqueFd master;  // pseudo-terminal master, slave not yet opened
  std::filesystem::path socketPath;
  std::filesystem::path swapBase;    // <dir>/ZEPT: .000 holds TRAVLEX, .001 the program's state
  std::filesystem::path screenFile;  // empty: none
  bool swapping = false;             // .001 may be used
  std::filesystem::path program;     // TRAVLEX.EXE, started at every pop-up
  std::string hotkeyCode;            // six digits; empty: the fallback key alone
  // The terminal still owes the process before the relay its answers to the
  // keyboard protocol query and the attributes request: they are TRAVLEX's.
  bool answersOwed = false;
};

// Hands the setup to a new image of this executable through its environment.
void ExportRelaySetup(const RelaySetup& setup);
// The setup a relay was started with; nullopt when this process is not one.
std::optional<RelaySetup> ImportRelaySetup();

// Runs until the interpreter ends, the copy is removed or a signal ends it;
// the return value is the process's exit code. The terminal and the files
// are cleaned up on every way out.
int RunRelay(RelaySetup setup);

// The pop-up's description of the interrupted program, handed to TRAVLEX
// through its environment.
inline constexpr char kPopUpVariable[] = "TRAVLEX_POPUP";
inline constexpr char kRelayVariable[] = "TRAVLEX_RELAY";

}  // namespace travlex
