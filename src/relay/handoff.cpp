/*
 * Turns the relay's setup, the pop-up line and the control-socket requests and answers into text
 * and back, so each image of the program reads exactly what another wrote. The setup travels in
 * environment variables: RelaySetupVariables writes them before exec, and TakeProcessStart reads
 * them through DecideRole and then clears every handoff variable. Only the descriptor numbers are
 * written, and a parsed setup takes those descriptors over. Control requests and relay states are
 * matched against the small word tables below, so formatting and parsing always agree.
 */
#include "relay/handoff.h"

#include <fcntl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace travlex {
namespace {

// The descriptors and the swap flag in one variable, its presence marking
// the relay; the paths each in their own, since a path may hold any blank.
constexpr char kRelayVariable[] = "TRAVLEX_RELAY";
constexpr char kBaseVariable[] = "TRAVLEX_RELAY_BASE";
constexpr char kScreenVariable[] = "TRAVLEX_RELAY_SCREEN";
constexpr char kSocketVariable[] = "TRAVLEX_RELAY_SOCKET";
constexpr char kProgramVariable[] = "TRAVLEX_RELAY_PROGRAM";
constexpr char kHotkeyVariable[] = "TRAVLEX_RELAY_HOTKEY";
// Holds the line from FormatPopUpLine; DecideRole reads it only when the relay variable is absent.
constexpr char kPopUpVariable[] = "TRAVLEX_POPUP";

struct Word {
  ControlAsk ask;
  std::string_view text;
};
// Only Resident carries a number after its word; FormatRequest and ParseRequest both walk this
// table, so a word changed here changes both sides.
constexpr std::array<Word, 4> kAsks = {{
    {ControlAsk::Resident, "RESIDENT"},
    {ControlAsk::Name, "NAME"},
    {ControlAsk::Remove, "REMOVE"},
    {ControlAsk::State, "STATE"},
}};

struct StateWord {
  RelayState state;
  std::string_view text;
};
constexpr std::array<StateWord, 3> kStates = {{
    {RelayState::Waiting, "waiting"},
    {RelayState::PoppedUp, "popped up"},
    {RelayState::Frozen, "frozen"},
}};

// The trailing blank separates YES from the resident name that follows it.
constexpr std::string_view kYes = "YES ";
constexpr std::string_view kNo = "NO";
constexpr std::string_view kOk = "OK";
constexpr std::string_view kRefused = "REFUSED 7";
constexpr std::string_view kUnknown = "UNKNOWN";

}  // namespace

// The four numbers share one variable, e.g. listen fd 5, master fd 7, swapping, nothing owed gives
// "5 7 1 0"; only the numbers are written and the descriptors stay with `setup`.
Variables RelaySetupVariables(const RelaySetup& setup) {
  const std::string fds = std::to_string(setup.listen.get()) + " " + std::to_string(setup.master.get()) +
                          " " + (setup.swapping ? "1" : "0") + (setup.answersOwed ? " 1" : " 0");
  return {
      {kRelayVariable, fds},
      {kBaseVariable, setup.swapBase.string()},
      {kScreenVariable, setup.screenFile.string()},
      {kSocketVariable, setup.socketPath.string()},
      {kProgramVariable, setup.program.string()},
      {kHotkeyVariable, setup.hotkeyCode},
  };
}

std::optional<RelaySetup> RelaySetupFromVariables(const VariableLookup& lookup) {
  const std::optional<std::string> fds = lookup(kRelayVariable);
  if (!fds) return std::nullopt;
  int listen = -1, master = -1, swapping = 0, owed = 0;
  char extra = 0;
  // A count of exactly 4 means nothing but blanks follows the fourth number; a trailing word fills
  // `extra` and gives 5. The two flags must each be 0 or 1.
  if (std::sscanf(fds->c_str(), "%d %d %d %d %c", &listen, &master, &swapping, &owed, &extra) != 4 ||
      listen < 0 || master < 0 || swapping < 0 || swapping > 1 || owed < 0 || owed > 1) {
    return std::nullopt;
  }
  // A missing variable reads as empty; the screen file and hotkey code may stay empty, but the
  // three paths checked below may not.
  auto text = [&](const char* name) { return lookup(name).value_or(""); };
  RelaySetup s;
  s.swapping = swapping != 0;
  s.answersOwed = owed != 0;
  s.swapBase = text(kBaseVariable);
  s.screenFile = text(kScreenVariable);
  s.socketPath = text(kSocketVariable);
  s.program = text(kProgramVariable);
  s.hotkeyCode = text(kHotkeyVariable);
  if (s.swapBase.empty() || s.socketPath.empty() || s.program.empty()) return std::nullopt;
  // Taken over only by a whole setup: a broken one closes nothing.
  s.listen.reset(listen);
  s.master.reset(master);
  return s;
}

const std::vector<std::string>& HandoffVariableNames() {
  // The pop-up variable is listed too, so clearing removes the handoff of either role.
  static const std::vector<std::string> names = {kRelayVariable,   kBaseVariable,    kScreenVariable,
                                                 kSocketVariable,  kProgramVariable, kHotkeyVariable,
                                                 kPopUpVariable};
  return names;
}

std::string FormatPopUpLine(const PopUpStart& start) {
  const PopUpReport& r = start.report;
  std::string line;
  // Seven report numbers, each followed by a blank; the socket path comes last, so it may hold
  // blanks of its own.
  for (int n : {r.videoMode, r.status, r.page, r.cursorRow, r.cursorColumn, r.cursorStart, r.cursorEnd}) {
    line += std::to_string(n) + " ";
  }
  // Then, where the relay knows them, the terminal's facts: keyboard
  // protocol, monochrome, true colour (0 or 1 each).
  if (const auto& t = start.terminal) {
    for (bool fact : {t->reportsEveryKey, t->colors.mono, t->colors.palette == Palette::TrueColor}) {
      line += fact ? "1 " : "0 ";
    }
  }
  return line + start.socketPath.string();
}

std::optional<PopUpStart> ParsePopUpStart(std::string_view text) {
  std::istringstream in{std::string(text)};
  PopUpStart s;
  PopUpReport& r = s.report;
  if (!(in >> r.videoMode >> r.status >> r.page >> r.cursorRow >> r.cursorColumn >> r.cursorStart >>
        r.cursorEnd)) {
    return std::nullopt;
  }
  // The position is kept so that a line without the three facts can be rewound and its path read
  // whole.
  const std::streampos facts = in.tellg();
  int everyKey = 0, mono = 0, trueColor = 0;
  if (in >> everyKey >> mono >> trueColor) {
    s.terminal = KnownTerminal{everyKey != 0, {mono != 0, trueColor != 0 ? Palette::TrueColor : Palette::Ansi16}};
  } else {
    in.clear();
    in.seekg(facts);
  }
  std::string path;
  // std::ws skips the blanks before the path; the rest of the line is the path, and an empty one
  // rejects the whole line.
  std::getline(in >> std::ws, path);
  if (path.empty()) return std::nullopt;
  s.socketPath = path;
  return s;
}

ProcessStart DecideRole(const VariableLookup& lookup) {
  ProcessStart start;
  // Presence alone decides: a broken relay setup leaves the role Program, and the pop-up variable
  // is then not looked at.
  if (lookup(kRelayVariable)) {
    start.relay = RelaySetupFromVariables(lookup);
    // A broken setup is no relay: the program starts as typed.
    if (start.relay) start.role = ProcessRole::Relay;
    return start;
  }
  if (const std::optional<std::string> line = lookup(kPopUpVariable)) {
    start.popUp = ParsePopUpStart(*line);
    if (start.popUp) start.role = ProcessRole::PopUp;
  }
  return start;
}

ProcessStart TakeProcessStart() {
  ProcessStart start = DecideRole([](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
  });
  // The descriptors were handed over across exec; nothing started later
  // inherits them.
  if (start.relay) {
    ::fcntl(start.relay->listen.get(), F_SETFD, FD_CLOEXEC);
    ::fcntl(start.relay->master.get(), F_SETFD, FD_CLOEXEC);
  }
  // Cleared once read, so programs started later see neither role's handoff.
  ClearHandoffVariables();
  return start;
}

void ExportVariables(const Variables& variables) {
  // An existing value is overwritten.
  for (const auto& [name, value] : variables) ::setenv(name.c_str(), value.c_str(), 1);
}

void ClearHandoffVariables() {
  for (const std::string& name : HandoffVariableNames()) ::unsetenv(name.c_str());
}

std::string_view PopUpVariable() { return kPopUpVariable; }

std::string FormatRequest(ControlAsk ask, int number) {
  for (const Word& w : kAsks) {
    if (w.ask != ask) continue;
    // An ask missing from the table, such as Unknown, formats as "UNKNOWN".
    return ask == ControlAsk::Resident ? std::string(w.text) + " " + std::to_string(number)
                                       : std::string(w.text);
  }
  return std::string(kUnknown);
}

ControlRequestLine ParseRequest(std::string_view line) {
  for (const Word& w : kAsks) {
    if (w.ask != ControlAsk::Resident) {
      if (line == w.text) return {w.ask, 0};
      continue;
    }
    // The line must be the word, one blank and at least one more character; "RESIDENT" alone is
    // skipped.
    if (line.size() <= w.text.size() + 1 || line.substr(0, w.text.size() + 1) != std::string(w.text) + " ") {
      continue;
    }
    const std::string digits(line.substr(w.text.size() + 1));
    // At most nine digits, so std::stoi cannot overflow an int; "RESIDENT 42" gives 42, while
    // "RESIDENT -1" or "RESIDENT 4x" ends the search and yields Unknown.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) break;
    return {ControlAsk::Resident, std::stoi(digits)};
  }
  return {};
}

std::string_view RelayStateName(RelayState state) {
  for (const StateWord& w : kStates) {
    if (w.state == state) return w.text;
  }
  return kUnknown;
}

std::optional<RelayState> ParseRelayState(std::string_view answer) {
  for (const StateWord& w : kStates) {
    if (w.text == answer) return w.state;
  }
  return std::nullopt;
}

// Resident gets "YES <name>" only for kResidentNumber; any other number gets "NO".
ControlReply AnswerRequest(const ControlRequestLine& request, const RelayFacts& facts) {
  switch (request.ask) {
    case ControlAsk::Resident:
      if (request.number != kResidentNumber) return {std::string(kNo)};
      return {std::string(kYes) + std::string(kResidentName)};
    case ControlAsk::Name: return {std::string(kResidentName)};
    case ControlAsk::Remove:
      // A removal is refused while a program runs in the foreground or once one was accepted; an
      // accepted one sets startRemoval for the caller.
      if (facts.programInForeground || facts.removing) return {std::string(kRefused)};
      return {std::string(kOk), true};
    case ControlAsk::State: return {std::string(RelayStateName(facts.state))};
    case ControlAsk::Unknown: break;
  }
  return {std::string(kUnknown)};
}

bool AnswerSaysResident(std::string_view answer, std::string_view name) {
  // The whole answer must equal "YES " followed by the name; a longer or shorter name does not
  // count.
  return answer.size() == kYes.size() + name.size() && answer.substr(0, kYes.size()) == kYes &&
         answer.substr(kYes.size()) == name;
}

bool AnswerAcceptsRemoval(std::string_view answer) { return answer == kOk; }

}  // namespace travlex
