// Everything the three images of TRAVLEX.EXE tell each other: the program
// that goes resident hands the relay its setup, the relay hands every
// pop-up a line describing the interrupted program, and both talk over the
// control socket in the small protocol below. Each side formats and parses
// with the same functions, so one cannot change without the other.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal.h"
#include "host/unique_fd.h"
#include "machine/resident_port.h"

namespace travlex {

// ---- The relay's setup, handed across exec through the environment ----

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

using Variables = std::vector<std::pair<std::string, std::string>>;
using VariableLookup = std::function<std::optional<std::string>(const std::string&)>;

// The variables that describe a setup, and the setup they describe (the
// descriptors taken over as they are). nullopt: no setup, or a broken one.
Variables RelaySetupVariables(const RelaySetup& setup);
std::optional<RelaySetup> RelaySetupFromVariables(const VariableLookup& lookup);
// Every variable of the handoff, for clearing in a started program.
const std::vector<std::string>& HandoffVariableNames();

// ---- The pop-up line: the interrupted program as the relay found it ----

struct PopUpStart {
  PopUpReport report;
  std::filesystem::path socketPath;
  std::optional<KnownTerminal> terminal;  // what the relay knows of the terminal
};
std::string FormatPopUpLine(const PopUpStart& start);
std::optional<PopUpStart> ParsePopUpStart(std::string_view text);

// ---- Which image this process is ----

enum class ProcessRole { Program, Relay, PopUp };
struct ProcessStart {
  ProcessRole role = ProcessRole::Program;
  std::optional<RelaySetup> relay;    // for Relay
  std::optional<PopUpStart> popUp;    // for PopUp
};
ProcessStart DecideRole(const VariableLookup& lookup);
// From this process's environment, which is cleared of the handoff.
ProcessStart TakeProcessStart();
// Sets or clears the variables in this process's environment.
void ExportVariables(const Variables& variables);
void ClearHandoffVariables();
std::string_view PopUpVariable();

// ---- The control socket: one request line, one answer line ----

enum class ControlAsk { Resident, Name, Remove, State, Unknown };
struct ControlRequestLine {
  ControlAsk ask = ControlAsk::Unknown;
  int number = 0;  // Resident: the number asked for
};
std::string FormatRequest(ControlAsk ask, int number = 0);
ControlRequestLine ParseRequest(std::string_view line);

// What the relay is doing, as the state query tells it.
enum class RelayState {
  Waiting,   // passing everything through, watching for the hotkey
  PoppedUp,  // TRAVLEX is up over the shell's prompt
  Frozen,    // TRAVLEX is up over a program, which is frozen until the pop-down
};
std::string_view RelayStateName(RelayState state);
std::optional<RelayState> ParseRelayState(std::string_view answer);

// What the relay knows when it answers.
struct RelayFacts {
  RelayState state = RelayState::Waiting;
  bool programInForeground = false;  // a program started in the shell runs
  bool removing = false;             // a removal was already accepted
};
struct ControlReply {
  std::string answer;
  bool startRemoval = false;
};
ControlReply AnswerRequest(const ControlRequestLine& request, const RelayFacts& facts);

// The asking side's reading of the answers.
bool AnswerSaysResident(std::string_view answer, std::string_view name);
bool AnswerAcceptsRemoval(std::string_view answer);

// Written by the relay when a removal asked from outside TRAVLEX ends it.
inline constexpr std::string_view kRemovedFarewell = "ZEPT removed from memory.\r\n";

}  // namespace travlex
