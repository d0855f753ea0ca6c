/*
 * Checks KittyRelay, which sits between the real terminal and a program. fromProgram watches
 * program output for DECCKM and kitty flag changes and queries. fromTerminal re-encodes terminal
 * keys for the program, or sets popUp on the hotkey chord or fallback key. After a pop-up, keys
 * are dropped until poppedUp and poppedDown are called. An incomplete sequence waits for the next
 * read or for flush.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/kitty_relay.h"

namespace travlex {
namespace {

// What a terminal speaking the protocol with flags 1, 2 and 8 sends.
const std::string kLShift = "\x1b[57441u", kLShiftUp = "\x1b[57441;2:3u";
const std::string kRShift = "\x1b[57447;2u", kRShiftUp = "\x1b[57447;2:3u";
const std::string kShiftSpace = "\x1b[32;2u", kShiftSpaceUp = "\x1b[32;2:3u";
const std::string kCaps = "\x1b[57358u";
const std::string kA = "\x1b[97u", kAUp = "\x1b[97;1:3u", kARepeat = "\x1b[97;1:2u";
const std::string kB = "\x1b[98u";
const std::string kUp = "\x1b[A", kUpRelease = "\x1b[1;1:3A";
const std::string kEnter = "\x1b[13u", kEnterUp = "\x1b[13;1:3u";
const std::string kCtrlBracket = "\x1b[93;5u";
const std::string kEsc = "\x1b[27u";
const std::string kEAcute = "\x1b[233u";  // é

// 57 is the Space key's scan code in keys::ScanCodeOf.
const Hotkey kBothShiftsSpace{3, 57};

std::string Join(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& p : parts) all += p;
  return all;
}

struct RouteCase {
  const char* what;
  std::string programOutput;  // what the program wrote before the keys came
  std::vector<std::string> keys;
  std::string toProgram;
  bool popUp;
};

TEST(KittyRelay, KeysReachTheProgramInItsOwnEncodingOrPopUp) {
  // Each case uses a fresh relay, so the program modes come only from its own programOutput.
  // Holding Caps Lock stops the chord, and keys after a match are dropped.
  const std::vector<RouteCase> cases = {
      {"letters, repeat, release", "", {kA, kARepeat, kAUp, kB}, "aab", false},
      {"enter", "", {kEnter, kEnterUp}, "\r", false},
      {"shifts alone send nothing", "", {kLShift, kLShiftUp}, "", false},
      {"non-ASCII text", "", {kEAcute}, "\xc3\xa9", false},
      {"cursor key, normal mode", "", {kUp, kUpRelease}, "\x1b[A", false},
      {"cursor key, application mode", "\x1b[?1h", {kUp}, "\x1bOA", false},
      {"cursor mode set and reset", "\x1b[?1h\x1b[?1l", {kUp}, "\x1b[A", false},
      {"program pushed disambiguate: Esc", "\x1b[>1u", {kEsc}, "\x1b[27u", false},
      {"program pushed and popped", "\x1b[>1u\x1b[<u", {kEsc}, "\x1b", false},
      {"program pushed event types: release", "\x1b[>11u", {kA, kAUp}, "\x1b[97u\x1b[97;1:3u", false},
      {"both shifts and space", "", {kLShift, kRShift, kShiftSpace}, "", true},
      {"shift space, one shift", "", {kLShift, kShiftSpace, kShiftSpaceUp}, " ", false},
      {"caps lock held blocks", "", {kCaps, kLShift, kRShift, kShiftSpace}, " ", false},
      {"keys before the hotkey still go", "", {kA, kLShift, kRShift, kShiftSpace, kB}, "a", true},
      {"fallback key", "", {kA, kCtrlBracket, kB}, "a", true},
  };
  for (const RouteCase& c : cases) {
    KittyRelay relay(kBothShiftsSpace, FallbackHotkey{});
    relay.fromProgram(c.programOutput);
    const RoutedKeys got = relay.fromTerminal(Join(c.keys));
    EXPECT_EQ(got.toProgram, c.toProgram) << c.what;
    EXPECT_EQ(got.popUp, c.popUp) << c.what;
  }
}

// Every split point must give no bytes for the program and a pop-up only once the last byte
// arrives.
TEST(KittyRelay, SequenceSplitBetweenReadsIsOneKey) {
  const std::string keys = kLShift + kRShift + kShiftSpace;
  for (std::size_t cut = 1; cut < keys.size(); ++cut) {
    KittyRelay r(kBothShiftsSpace, FallbackHotkey{});
    const RoutedKeys first = r.fromTerminal(keys.substr(0, cut));
    const RoutedKeys second = r.fromTerminal(keys.substr(cut));
    EXPECT_EQ(first.toProgram + second.toProgram, "") << cut;
    EXPECT_FALSE(first.popUp) << cut;
    EXPECT_TRUE(second.popUp) << cut;
  }
}

// A lone ESC could begin a sequence, so it is held until flush.
TEST(KittyRelay, PasteAndLoneEscapeGoOnAsTheyCame) {
  KittyRelay relay(kBothShiftsSpace, FallbackHotkey{});
  const std::string paste = "\x1b[200~echo hé\x1b[201~";
  EXPECT_EQ(relay.fromTerminal(paste).toProgram, paste);
  EXPECT_EQ(relay.fromTerminal("\x1b").toProgram, "");
  EXPECT_TRUE(relay.pending());
  EXPECT_EQ(relay.flush().toProgram, "\x1b");
  EXPECT_FALSE(relay.pending());
}

// After the match, the chord's releases and keys typed before popping up are dropped. After
// poppedDown, a's release is ignored and b passes.
TEST(KittyRelay, KeysOfTheChordAreDiscardedUntilPoppedUpThenPassAfterPopDown) {
  KittyRelay relay(kBothShiftsSpace, FallbackHotkey{});
  EXPECT_TRUE(relay.fromTerminal(kLShift + kRShift + kShiftSpace).popUp);
  // Typed before TRAVLEX came up: discarded, and so is the space's release.
  EXPECT_EQ(relay.fromTerminal(kA + kShiftSpaceUp + kLShiftUp + kRShiftUp).toProgram, "");
  relay.poppedUp();
  relay.poppedDown();
  EXPECT_EQ(relay.fromTerminal(kAUp + kB).toProgram, "b");
  // The shifts were cleared at the match: a plain space now is no chord.
  EXPECT_EQ(relay.fromTerminal("\x1b[32u").toProgram, " ");
}

// With scan code 0, pressing the second shift alone is the match.
TEST(KittyRelay, ScanCodeZeroHotkeyIsAChordOfModifiersAlone) {
  KittyRelay relay(Hotkey{3, 0}, FallbackHotkey{});
  EXPECT_FALSE(relay.fromTerminal(kLShift).popUp);
  const RoutedKeys got = relay.fromTerminal(kRShift);
  EXPECT_TRUE(got.popUp);
  EXPECT_EQ(got.toProgram, "");
}

// The push and the query are removed from the terminal stream. The relay answers the query itself
// with the pushed flags, 5.
TEST(KittyRelay, ProgramFlagQueriesAreAnsweredAndKeptFromTheTerminal) {
  KittyRelay relay(kBothShiftsSpace, FallbackHotkey{});
  const FilteredOutput out = relay.fromProgram("ab\x1b[>5u\x1b[?ucd");
  EXPECT_EQ(out.toTerminal, "abcd");
  EXPECT_EQ(out.toProgram, "\x1b[?5u");
}

// With no hotkey, the chord sends only Shift+Space as a space, but the default fallback Ctrl+]
// still pops up.
TEST(KittyRelay, WithoutAHotkeyTheChordIsOrdinaryKeys) {
  KittyRelay relay(std::nullopt, FallbackHotkey{});
  const RoutedKeys got = relay.fromTerminal(kLShift + kRShift + kShiftSpace + kA);
  EXPECT_EQ(got.toProgram, " a");
  EXPECT_FALSE(got.popUp);
  EXPECT_TRUE(relay.fromTerminal(kCtrlBracket).popUp);
}

// Once Ctrl+T is the fallback, Ctrl+] goes to the program as its control byte, 0x1d.
TEST(KittyRelay, AnotherFallbackKeyIsItsOwnLetter) {
  KittyRelay relay(kBothShiftsSpace, *ParseFallbackHotkey("Ctrl+T"));
  EXPECT_EQ(relay.fromTerminal(kCtrlBracket).toProgram, "\x1d");
  EXPECT_TRUE(relay.fromTerminal("\x1b[116;5u").popUp);
}

}  // namespace
}  // namespace travlex
