// What the images of TRAVLEX.EXE hand each other: the relay's setup, the
// pop-up line and the control socket's requests and answers.
#include "relay/handoff.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace travlex {
namespace {

// Wraps the map as a lookup that returns nullopt for absent names, so DecideRole can tell a
// missing variable from one set to an empty value. The lambda holds the map by reference, so the
// map must stay alive for as long as the lookup is used.
VariableLookup LookupIn(const std::map<std::string, std::string>& vars) {
  return [&vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

// Copies the produced pairs into a map so the tests can look up, replace or erase by name; if a
// name came twice, the map range constructor would keep the first.
std::map<std::string, std::string> AsMap(const Variables& vars) { return {vars.begin(), vars.end()}; }

// Opening /dev/null twice gives two real, distinct descriptors whose numbers can be compared after
// the round trip. O_CLOEXEC keeps them out of anything exec'd meanwhile. The paths hold blanks, so
// the encoding must carry them intact.
RelaySetup SampleSetup() {
  RelaySetup s;
  s.listen.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  s.master.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  s.socketPath = "/run/user/1000/travlex-1000/zept-00ff.sock";
  s.swapBase = "/home/pat/my tests/C/ZEPT/ZEPT";
  s.screenFile = "/home/pat/my tests/C/ZEPT/ZEPT.SCN";
  s.swapping = true;
  s.program = "/home/pat/my tests/C/ZEPT/TRAVLEX.EXE";
  s.hotkeyCode = "003057";
  return s;
}

// Both swap settings are tried; a setup that does not swap owes answers and has no screen file,
// matching how the fields pair up here.
TEST(Handoff, TheRelaySetupComesThroughWhole) {
  for (const bool swapping : {true, false}) {
    RelaySetup sent = SampleSetup();
    sent.swapping = swapping;
    sent.answersOwed = !swapping;
    if (!swapping) sent.screenFile.clear();
    const auto vars = AsMap(RelaySetupVariables(sent));
    const ProcessStart got = DecideRole(LookupIn(vars));
    ASSERT_EQ(got.role, ProcessRole::Relay);
    ASSERT_TRUE(got.relay);
    const RelaySetup& r = *got.relay;
    // Descriptors are compared by number because the received setup takes over the same
    // descriptors rather than new ones.
    EXPECT_EQ(r.listen.get(), sent.listen.get());
    EXPECT_EQ(r.master.get(), sent.master.get());
    EXPECT_EQ(r.socketPath, sent.socketPath);
    EXPECT_EQ(r.swapBase, sent.swapBase);
    EXPECT_EQ(r.screenFile, sent.screenFile);
    EXPECT_EQ(r.swapping, swapping);
    EXPECT_EQ(r.answersOwed, sent.answersOwed);
    EXPECT_EQ(r.program, sent.program);
    EXPECT_EQ(r.hotkeyCode, sent.hotkeyCode);
    // The received setup owns the descriptors it was handed; the sent one
    // lets go of them here so that each is closed once.
    sent.listen.release();
    sent.master.release();
    // Each variable the setup produces must appear in HandoffVariableNames, the list the failure
    // message says is cleared in started programs, so none leaks into them.
    for (const auto& [name, value] : vars) {
      EXPECT_NE(std::find(HandoffVariableNames().begin(), HandoffVariableNames().end(), name),
                HandoffVariableNames().end())
          << name << " is cleared in started programs";
    }
  }
}

// The relay variable holds four numbers: two non-negative descriptors, then a swap flag and an
// answers flag, each 0 or 1, with nothing after. Any shortfall, bad token, out-of-range flag or
// trailing text, or a missing program or socket variable, must make DecideRole fall back to an
// ordinary program with no partial relay.
TEST(Handoff, ABrokenSetupMakesNoRelay) {
  const RelaySetup sample = SampleSetup();
  const auto good = AsMap(RelaySetupVariables(sample));
  const std::string relayVar = "TRAVLEX_RELAY";
  const struct {
    const char* what;
    std::string descriptors;  // empty: left as sent
    const char* dropped;      // a variable taken away
  } cases[] = {
      {"descriptors missing", "3 4", nullptr},
      {"flags missing", "3 4 1", nullptr},
      {"negative descriptor", "-1 4 1 0", nullptr},
      {"not numbers", "a b c d", nullptr},
      {"swap flag out of range", "3 4 2 0", nullptr},
      {"answers flag out of range", "3 4 1 2", nullptr},
      {"trailing rubbish", "3 4 1 0 x", nullptr},
      {"no program", "", "TRAVLEX_RELAY_PROGRAM"},
      {"no socket", "", "TRAVLEX_RELAY_SOCKET"},
  };
  for (const auto& c : cases) {
    auto vars = good;
    // An empty descriptors field keeps the good value, so the case only exercises its dropped
    // variable.
    if (!c.descriptors.empty()) vars[relayVar] = c.descriptors;
    if (c.dropped) vars.erase(c.dropped);
    const ProcessStart got = DecideRole(LookupIn(vars));
    EXPECT_EQ(got.role, ProcessRole::Program) << c.what;
    EXPECT_FALSE(got.relay) << c.what;
  }
}

// Socket paths with blanks, and one ("/1 1 1") that looks like more numbers, check that the parser
// does not split the path on spaces. The terminal is tried absent, as a monochrome ANSI-16 one and
// as a true-colour one.
TEST(Handoff, ThePopUpLineRoundTrips) {
  const KnownTerminal kitty{true, {false, Palette::TrueColor}};
  const KnownTerminal mono{false, {true, Palette::Ansi16}};
  const struct {
    PopUpReport report;
    const char* socket;
    std::optional<KnownTerminal> terminal;
  } cases[] = {
      {{3, 0, 0, 12, 40, 6, 7}, "/run/user/1000/travlex-1000/zept 1.sock", std::nullopt},
      {{7, 0, 0, 24, 79, 0, 7}, "/tmp/travlex-0/zept-0123456789abcdef.sock", mono},
      {{3, 1, 2, 0, 0, 6, 7}, "/a", kitty},
      {{3, 0, 0, 1, 2, 6, 7}, "/1 1 1", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string line = FormatPopUpLine({c.report, c.socket, c.terminal});
    const std::optional<PopUpStart> back = ParsePopUpStart(line);
    ASSERT_TRUE(back) << line;
    const PopUpReport& r = back->report;
    EXPECT_EQ(r.videoMode, c.report.videoMode) << line;
    EXPECT_EQ(r.status, c.report.status) << line;
    EXPECT_EQ(r.page, c.report.page) << line;
    EXPECT_EQ(r.cursorRow, c.report.cursorRow) << line;
    EXPECT_EQ(r.cursorColumn, c.report.cursorColumn) << line;
    EXPECT_EQ(r.cursorStart, c.report.cursorStart) << line;
    EXPECT_EQ(r.cursorEnd, c.report.cursorEnd) << line;
    EXPECT_EQ(back->socketPath, c.socket) << line;
    EXPECT_EQ(back->terminal, c.terminal) << line;
    // The line tells a pop-up apart from an ordinary start.
    const std::map<std::string, std::string> vars = {{std::string(PopUpVariable()), line}};
    const ProcessStart start = DecideRole(LookupIn(vars));
    EXPECT_EQ(start.role, ProcessRole::PopUp);
    ASSERT_TRUE(start.popUp);
    EXPECT_EQ(start.popUp->socketPath, c.socket);
  }
  // The temporary map lives to the end of the statement, which covers the DecideRole call that
  // reads it.
  EXPECT_EQ(DecideRole(LookupIn({})).role, ProcessRole::Program);
  // A line cut short after three numbers is not a pop-up, so the start counts as ordinary.
  EXPECT_EQ(DecideRole(LookupIn({{std::string(PopUpVariable()), "3 0 0"}})).role, ProcessRole::Program);
}

TEST(ControlProtocol, RequestsRoundTripAndStrangersAreUnknown) {
  // The three plain requests take no number and must parse back to the same ask.
  for (const ControlAsk ask : {ControlAsk::Name, ControlAsk::Remove, ControlAsk::State}) {
    EXPECT_EQ(ParseRequest(FormatRequest(ask)).ask, ask);
  }
  const ControlRequestLine resident = ParseRequest(FormatRequest(ControlAsk::Resident, kResidentNumber));
  EXPECT_EQ(resident.ask, ControlAsk::Resident);
  EXPECT_EQ(resident.number, kResidentNumber);
  EXPECT_EQ(FormatRequest(ControlAsk::Resident, 7778), "RESIDENT 7778");
  // Parsing is strict: exact upper-case words, one space before the number, no blank after a bare
  // word, and a non-negative number small enough to take. Anything else is Unknown, never a near
  // match.
  for (const char* line : {"", "RESIDENT", "RESIDENT ", "RESIDENT x", "RESIDENT -1", "RESIDENT 12345678901",
                           "remove", "STATE ", "NAME?"}) {
    EXPECT_EQ(ParseRequest(line).ask, ControlAsk::Unknown) << line;
  }
}

// Removal is refused while frozen or when the third fact is set, and startRemoval is raised only
// along with an OK. A RESIDENT number other than 7778 gets a plain NO.
TEST(ControlProtocol, TheRelayAnswersFromWhatItKnows) {
  using S = RelayState;
  const struct {
    std::string request;
    RelayFacts facts;
    std::string answer;
    bool removal;
  } cases[] = {
      {"RESIDENT 7778", {}, "YES ZEPT", false},
      {"RESIDENT 7777", {}, "NO", false},
      {"NAME", {}, "ZEPT", false},
      {"REMOVE", {S::Waiting, false, false}, "OK", true},
      {"REMOVE", {S::PoppedUp, false, false}, "OK", true},
      {"REMOVE", {S::Frozen, true, false}, "REFUSED 7", false},
      {"REMOVE", {S::Waiting, false, true}, "REFUSED 7", false},
      {"STATE", {S::Waiting, false, false}, "waiting", false},
      {"STATE", {S::PoppedUp, false, false}, "popped up", false},
      {"STATE", {S::Frozen, true, false}, "frozen", false},
      {"HELLO", {}, "UNKNOWN", false},
  };
  for (const auto& c : cases) {
    const ControlReply reply = AnswerRequest(ParseRequest(c.request), c.facts);
    EXPECT_EQ(reply.answer, c.answer) << c.request;
    EXPECT_EQ(reply.startRemoval, c.removal) << c.request;
  }
}

// AnswerSaysResident wants the exact name after YES, so a shorter name or a longer answer fails.
// ParseRelayState inverts each STATE answer, and an answer that is not a state gives nothing.
TEST(ControlProtocol, TheAskingSideReadsTheRelaysAnswers) {
  const ControlReply yes = AnswerRequest({ControlAsk::Resident, kResidentNumber}, {});
  EXPECT_TRUE(AnswerSaysResident(yes.answer, kResidentName));
  EXPECT_FALSE(AnswerSaysResident(yes.answer, "ZEP"));
  EXPECT_FALSE(AnswerSaysResident("YES ZEPTX", kResidentName));
  EXPECT_FALSE(AnswerSaysResident(AnswerRequest({ControlAsk::Resident, 1}, {}).answer, kResidentName));
  EXPECT_TRUE(AnswerAcceptsRemoval(AnswerRequest({ControlAsk::Remove}, {}).answer));
  EXPECT_FALSE(AnswerAcceptsRemoval(AnswerRequest({ControlAsk::Remove}, {RelayState::Frozen, true}).answer));
  for (const RelayState s : {RelayState::Waiting, RelayState::PoppedUp, RelayState::Frozen}) {
    EXPECT_EQ(ParseRelayState(AnswerRequest({ControlAsk::State}, {s}).answer), s);
  }
  EXPECT_FALSE(ParseRelayState("UNKNOWN"));
}

}  // namespace
}  // namespace travlex
