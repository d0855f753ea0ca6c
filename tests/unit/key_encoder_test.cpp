/*
 * Checks how the relay turns a key reported by the real terminal, in the kitty keyboard protocol,
 * into the bytes a program expects under the modes it has set: DECCKM, keypad application mode and
 * its kitty flags. Each case parses the terminal bytes with Event, encodes them with EncodeKey and
 * compares the result. Further tests pass EncodeKitty's relay form through the host KeyDecoder,
 * and drive KittyFlagStacks, the per-screen push, pop and set state that decides which flags are
 * in force.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_decoder.h"
#include "relay/key_encoder.h"
#include "host/kitty_keys.h"
#include "support/kitty_key_event.h"

namespace travlex {
namespace {

// One expectation per case; an empty expected string means the key must produce no bytes at all.
struct Case {
  std::string key;  // as the real terminal sent it
  ProgramKeyModes modes;
  std::string expected;
};

// Keeps going after a mismatch and prints the input with all three modes, so the failing row can
// be found.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeKey(Event(c.key), c.modes), c.expected)
        << testing::PrintToString(c.key) << " for DECCKM " << c.modes.cursorKeysApplication
        << " keypad " << c.modes.keypadApplication << " flags " << c.modes.kittyFlags;
  }
}

// Fields are in ProgramKeyModes order: cursor keys application, keypad application, kitty flags.
// All four sets have zero flags, so the legacy encodings apply.
constexpr ProgramKeyModes kLegacy{};
constexpr ProgramKeyModes kCursorApp{true, false, 0};
constexpr ProgramKeyModes kKeypadApp{false, true, 0};
constexpr ProgramKeyModes kBothApp{true, true, 0};

// Modifier fields are 1 plus a bitmask: 2 is Shift, 3 Alt, 5 Ctrl and 65 Caps Lock. Ctrl folds a
// character to a control byte, so a (97) gives 0x01 and z (122) gives 0x1a. Alt adds a leading
// ESC, so mods 7 on a gives ESC 0x01. Shift with no reported shifted key still gives 'A', '!' and
// '"'.
TEST(EncodeKey, LegacyText) {
  Check({
      {"\x1b[97u", kLegacy, "a"},
      {"\x1b[97;2u", kLegacy, "A"},
      {"\x1b[97:65;2u", kLegacy, "A"},
      {"\x1b[97;65u", kLegacy, "A"},        // Caps Lock on
      {"\x1b[49;2u", kLegacy, "!"},
      {"\x1b[39;2u", kLegacy, "\""},
      {"\x1b[32u", kLegacy, " "},
      {"\x1b[32;2u", kLegacy, " "},
      {"\x1b[228u", kLegacy, "\xc3\xa4"},   // a umlaut, as UTF-8
      {"\x1b[228;2u", kLegacy, "\xc3\x84"},
      {"\x1b[1092:1060;2u", kLegacy, "\xd0\xa4"},
      {"\x1b[97;1:2u", kLegacy, "a"},        // a repeat types again
      {"\x1b[97;1:3u", kLegacy, ""},         // a release types nothing
      {"\x1b[97;5u", kLegacy, "\x01"},
      {"\x1b[122;5u", kLegacy, "\x1a"},
      {"\x1b[32;5u", kLegacy, std::string(1, '\0')},
      {"\x1b[91;5u", kLegacy, "\x1b"},
      {"\x1b[50;5u", kLegacy, std::string(1, '\0')},
      {"\x1b[56;5u", kLegacy, "\x7f"},
      {"\x1b[59;5u", kLegacy, ""},           // Ctrl+; has no byte
      {"\x1b[97;3u", kLegacy, "\x1b" "a"},
      {"\x1b[97;4u", kLegacy, "\x1b" "A"},
      {"\x1b[97;7u", kLegacy, "\x1b\x01"},
  });
}

// Shift+Tab becomes CSI Z, Ctrl+Backspace 0x08 and Alt adds ESC. Keys with no legacy byte, such as
// Left Shift (57441) and Caps Lock (57358), send nothing.
TEST(EncodeKey, LegacyEditingAndModifierKeys) {
  Check({
      {"\x1b[13u", kLegacy, "\r"},
      {"\x1b[13;3u", kLegacy, "\x1b\r"},
      {"\x1b[9u", kLegacy, "\t"},
      {"\x1b[9;2u", kLegacy, "\x1b[Z"},
      {"\x1b[127u", kLegacy, "\x7f"},
      {"\x1b[127;5u", kLegacy, "\b"},
      {"\x1b[127;3u", kLegacy, "\x1b\x7f"},
      {"\x1b[27u", kLegacy, "\x1b"},
      {"\x1b[27;3u", kLegacy, "\x1b\x1b"},
      {"\x1b[13;1:3u", kLegacy, ""},
      {"\x1b[57441;2u", kLegacy, ""},
      {"\x1b[57448u", kLegacy, ""},
      {"\x1b[57358u", kLegacy, ""},
      {"\x1b[57376u", kLegacy, ""},          // F13: no PC key, no bytes
  });
}

// DECCKM moves unmodified arrows, Home and End from CSI to SS3, but any modifier keeps the CSI 1;m
// form. F1 to F4 are SS3 when unmodified in either mode. Other tilde keys pass through unchanged.
TEST(EncodeKey, LegacyCursorAndFunctionKeysUnderDeccKm) {
  Check({
      {"\x1b[A", kLegacy, "\x1b[A"},
      {"\x1b[A", kCursorApp, "\x1bOA"},
      {"\x1b[1;1:2D", kCursorApp, "\x1bOD"},  // a repeat
      {"\x1b[1;1:3D", kCursorApp, ""},
      {"\x1b[1;5C", kLegacy, "\x1b[1;5C"},
      {"\x1b[1;5C", kCursorApp, "\x1b[1;5C"},
      {"\x1b[1;65B", kLegacy, "\x1b[B"},      // Caps Lock is no modifier here
      {"\x1b[H", kLegacy, "\x1b[H"},
      {"\x1b[7~", kCursorApp, "\x1bOH"},
      {"\x1b[F", kCursorApp, "\x1bOF"},
      {"\x1b[1;2F", kCursorApp, "\x1b[1;2F"},
      {"\x1b[P", kLegacy, "\x1bOP"},
      {"\x1b[11~", kCursorApp, "\x1bOP"},
      {"\x1b[1;2P", kLegacy, "\x1b[1;2P"},
      {"\x1b[S", kLegacy, "\x1bOS"},
      {"\x1b[13~", kLegacy, "\x1b[13~"},
      {"\x1b[13;5~", kLegacy, "\x1b[13;5~"},
      {"\x1b[15~", kCursorApp, "\x1b[15~"},
      {"\x1b[24;3~", kLegacy, "\x1b[24;3~"},
      {"\x1b[2~", kLegacy, "\x1b[2~"},
      {"\x1b[3;5~", kLegacy, "\x1b[3;5~"},
      {"\x1b[5~", kCursorApp, "\x1b[5~"},
      {"\x1b[6;1:3~", kLegacy, ""},
  });
}

// Mods 129 is Num Lock alone. Keypad application mode turns unmodified keypad digits, operators
// and Enter into SS3 codes. Keypad navigation keys follow DECCKM instead, so keypad Left needs
// kBothApp to give ESC O D.
TEST(EncodeKey, LegacyKeypadUnderKeypadMode) {
  Check({
      {"\x1b[57400;129u", kLegacy, "1"},
      {"\x1b[57400;129u", kKeypadApp, "\x1bOq"},
      {"\x1b[57399;129u", kBothApp, "\x1bOp"},
      {"\x1b[57409;129u", kKeypadApp, "\x1bOn"},
      {"\x1b[57413u", kLegacy, "+"},
      {"\x1b[57413u", kKeypadApp, "\x1bOk"},
      {"\x1b[57411u", kKeypadApp, "\x1bOj"},
      {"\x1b[57412u", kKeypadApp, "\x1bOm"},
      {"\x1b[57410u", kKeypadApp, "\x1bOo"},
      {"\x1b[57414u", kLegacy, "\r"},
      {"\x1b[57414u", kKeypadApp, "\x1bOM"},
      {"\x1b[57413;5u", kKeypadApp, "+"},     // modified: the plain character
      {"\x1b[57417u", kLegacy, "\x1b[D"},
      {"\x1b[57417u", kKeypadApp, "\x1b[D"},
      {"\x1b[57417u", kBothApp, "\x1bOD"},
      {"\x1b[57417;5u", kBothApp, "\x1b[1;5D"},
      {"\x1b[57421u", kLegacy, "\x1b[5~"},
      {"\x1b[57423u", kCursorApp, "\x1bOH"},
      {"\x1b[57426u", kLegacy, "\x1b[3~"},
      {"\x1b[57427u", kLegacy, "\x1b[E"},
      {"\x1b[57400;129:3u", kKeypadApp, ""},
  });
}

// Keypad application mode stays off; cursorApp lets a case set DECCKM alongside the flags.
ProgramKeyModes Flags(int f, bool cursorApp = false) { return {cursorApp, false, f}; }

// Flag bits: 1 disambiguate, 2 event types, 4 alternate keys, 8 all keys as escapes, 16 text, so
// Flags(11) is 1+2+8. Mods 69 is 1 + Ctrl 4 + Caps 64 and comes out as 5, because lock bits appear
// only with flag 8. Without flag 8, Enter and modifier-key releases stay silent. Text from flag 16
// shows only with flag 8.
TEST(EncodeKey, EachKittyFlagAddsItsForm) {
  Check({
      // Disambiguate: text stays text, what was ambiguous becomes CSI u.
      {"\x1b[97u", Flags(1), "a"},
      {"\x1b[97;2u", Flags(1), "A"},
      {"\x1b[97;65u", Flags(1), "A"},
      {"\x1b[97;5u", Flags(1), "\x1b[97;5u"},
      {"\x1b[97;3u", Flags(1), "\x1b[97;3u"},
      {"\x1b[97;69u", Flags(1), "\x1b[97;5u"},  // lock bits stay out
      {"\x1b[27u", Flags(1), "\x1b[27u"},
      {"\x1b[13u", Flags(1), "\r"},
      {"\x1b[13;5u", Flags(1), "\x1b[13;5u"},
      {"\x1b[9;2u", Flags(1), "\x1b[Z"},
      {"\x1b[127u", Flags(1), "\x7f"},
      {"\x1b[A", Flags(1), "\x1b[A"},
      {"\x1b[A", Flags(1, true), "\x1b[A"},  // the protocol ignores DECCKM
      {"\x1b[1;5A", Flags(1), "\x1b[1;5A"},
      {"\x1b[P", Flags(1), "\x1bOP"},
      {"\x1b[57400;129u", Flags(1), "\x1b[57400u"},
      {"\x1b[57441;2u", Flags(1), ""},
      {"\x1b[57358u", Flags(1), ""},
      {"\x1b[97;1:3u", Flags(1), ""},
      {"\x1b[97;1:2u", Flags(1), "a"},
      {"\x1b[97;5:2u", Flags(1), "\x1b[97;5u"},
      // Event types.
      {"\x1b[97;1:3u", Flags(3), "\x1b[97;1:3u"},
      {"\x1b[97;1:2u", Flags(3), "a"},
      {"\x1b[97;5:2u", Flags(3), "\x1b[97;5:2u"},
      {"\x1b[1;1:3A", Flags(3), "\x1b[1;1:3A"},
      {"\x1b[1;1:2A", Flags(3), "\x1b[1;1:2A"},
      {"\x1b[6;1:3~", Flags(3), "\x1b[6;1:3~"},
      {"\x1b[13;1:3u", Flags(3), ""},
      {"\x1b[57441;2:3u", Flags(3), ""},
      {"\x1b[97;1:3u", Flags(2), "\x1b[97;1:3u"},
      // Every key as an escape code.
      {"\x1b[97u", Flags(8), "\x1b[97u"},
      {"\x1b[97;2u", Flags(8), "\x1b[97;2u"},
      {"\x1b[97;65u", Flags(8), "\x1b[97;65u"},
      {"\x1b[13u", Flags(8), "\x1b[13u"},
      {"\x1b[127;1:3u", Flags(8), ""},
      {"\x1b[A", Flags(8), "\x1b[A"},
      {"\x1b[57441u", Flags(8), "\x1b[57441u"},
      {"\x1b[57447;2:3u", Flags(8), ""},
      {"\x1b[97;1:3u", Flags(11), "\x1b[97;1:3u"},
      {"\x1b[13;1:3u", Flags(11), "\x1b[13;1:3u"},
      {"\x1b[57447;2:3u", Flags(11), "\x1b[57447;2:3u"},
      {"\x1b[57358;65u", Flags(11), "\x1b[57358;65u"},
      {"\x1b[1;1:3A", Flags(11), "\x1b[1;1:3A"},
      {"\x1b[15;1:2~", Flags(11), "\x1b[15;1:2~"},
      // Alternate keys.
      {"\x1b[97:65;2u", Flags(5), "A"},
      {"\x1b[97:65;6u", Flags(5), "\x1b[97:65;6u"},
      {"\x1b[97:65;6u", Flags(1), "\x1b[97;6u"},
      {"\x1b[97:65;2u", Flags(13), "\x1b[97:65;2u"},
      {"\x1b[97:65u", Flags(13), "\x1b[97u"},  // not shifted: no shifted key
      {"\x1b[1092::97;5u", Flags(13), "\x1b[1092::97;5u"},
      {"\x1b[1092:1060:97;2u", Flags(13), "\x1b[1092:1060:97;2u"},
      // Associated text, only with every key as an escape code.
      {"\x1b[97u", Flags(16), "a"},
      {"\x1b[97u", Flags(24), "\x1b[97;1;97u"},
      {"\x1b[97;2u", Flags(24), "\x1b[97;2;65u"},
      {"\x1b[97;5u", Flags(24), "\x1b[97;5u"},
      {"\x1b[97;1:3u", Flags(26), "\x1b[97;1:3u"},
      {"\x1b[A", Flags(24), "\x1b[A"},
      {"\x1b[228;1;228:776u", Flags(24), "\x1b[228;1;228:776u"},
      {"\x1b[97:65;2u", Flags(31), "\x1b[97:65;2;65u"},
      {"\x1b[97:65;2:2u", Flags(31), "\x1b[97:65;2:2;65u"},
  });
}

// While TRAVLEX is up it reads the keys the relay hands it in the relay's
// own form: each must come out as the PC key the BIOS would store.
TEST(EncodeKitty, RelayFormReadsAsThePcKeys) {
  // Pairs each terminal sequence with the Key, an ASCII byte and scan code, that the host decoder
  // must yield. Alt+a keeps scan 30 with ASCII 0.
  struct PcCase {
    std::string key;
    Key expected;
  };
  const std::vector<PcCase> cases = {
      {"\x1b[32;2u", {32, 57}},     {"\x1b[97u", {'a', 30}},
      {"\x1b[97;2u", {'A', 30}},    {"\x1b[97;65u", {'A', 30}},
      {"\x1b[97;5u", {1, 30}},      {"\x1b[97;3u", {0, 30}},
      {"\x1b[49;2u", {'!', 2}},     {"\x1b[13u", {13, 28}},
      {"\x1b[27u", {27, 1}},        {"\x1b[9;2u", {0, 15}},
      {"\x1b[P", {0, 59}},          {"\x1b[1;2P", {0, 84}},
      {"\x1b[13~", {0, 61}},        {"\x1b[24;5~", {0, 138}},
      {"\x1b[A", {0, 72}},          {"\x1b[1;5D", {0, 115}},
      {"\x1b[2~", {0, 82}},         {"\x1b[57400;129u", {'1', 79}},
      {"\x1b[57417u", {0, 75}},     {"\x1b[228u", {0x84, 0}},
      {"\x1b[97;1:2u", {'a', 30}},
  };
  // A fresh decoder per case stops leftover bytes leaking between cases, and exactly one Key event
  // is required.
  for (const PcCase& c : cases) {
    KeyDecoder d;
    const std::vector<InputEvent> got = d.feed(EncodeKitty(Event(c.key), kflag::kRelay));
    ASSERT_EQ(got.size(), 1u) << testing::PrintToString(c.key);
    EXPECT_EQ(got[0].type, InputEvent::Type::Key) << testing::PrintToString(c.key);
    EXPECT_EQ(got[0].key, c.expected) << testing::PrintToString(c.key) << " gave "
                                      << int(got[0].key.ascii) << "/" << int(got[0].key.scan);
  }
  KeyDecoder d;
  // A release in relay form must decode to no event.
  EXPECT_TRUE(d.feed(EncodeKitty(Event("\x1b[97;1:3u"), kflag::kRelay)).empty());
}

// flags() reads the top of the current screen's stack, or 0 when empty. Trace: main is [1, 11].
// Alternate gets 31, and set(8, 3) clears 8, giving 23. Back on main, set(4, 2) ORs to 15 and
// set(2, 1) replaces with 2. Pops fall to 1 and 0, and push(255) is limited to kflag::kAll.
TEST(KittyFlagStacks, PushPopAndSetPerScreen) {
  KittyFlagStacks s;
  EXPECT_EQ(s.flags(), 0);
  EXPECT_EQ(s.queryReply(), "\x1b[?0u");
  s.push(1);
  s.push(11);
  EXPECT_EQ(s.flags(), 11);
  EXPECT_EQ(s.queryReply(), "\x1b[?11u");
  s.useAlternateScreen(true);
  EXPECT_EQ(s.flags(), 0);  // the alternate screen keeps its own stack
  s.push(31);
  s.set(8, 3);
  EXPECT_EQ(s.flags(), 23);
  s.useAlternateScreen(false);
  EXPECT_EQ(s.flags(), 11);
  s.set(4, 2);
  EXPECT_EQ(s.flags(), 15);
  s.set(2, 1);
  EXPECT_EQ(s.flags(), 2);
  s.pop(1);
  EXPECT_EQ(s.flags(), 1);
  s.pop(0);  // no number: one entry
  EXPECT_EQ(s.flags(), 0);
  s.pop(5);  // more than there are: empty, not broken
  EXPECT_EQ(s.flags(), 0);
  s.push(255);
  EXPECT_EQ(s.flags(), kflag::kAll);
  s.useAlternateScreen(true);
  EXPECT_EQ(s.flags(), 23);
}

// A push beyond kDepth drops the oldest entry. After popping kDepth - 1, only 2 remains, and the
// next pop empties the stack instead of revealing 1.
TEST(KittyFlagStacks, FullStackLosesItsOldestEntry) {
  KittyFlagStacks s;
  for (int i = 1; i <= static_cast<int>(KittyFlagStacks::kDepth) + 1; ++i) s.push(i);
  s.pop(static_cast<int>(KittyFlagStacks::kDepth) - 1);
  EXPECT_EQ(s.flags(), 2);  // entry 1 went when the 17th came
  s.pop(1);
  EXPECT_EQ(s.flags(), 0);
}

// set works with nothing pushed, and one pop then returns the flags to 0.
TEST(KittyFlagStacks, SetOnAnEmptyStackSetsTheFlagsInUse) {
  KittyFlagStacks s;
  s.set(9, 1);
  EXPECT_EQ(s.flags(), 9);
  s.pop(1);
  EXPECT_EQ(s.flags(), 0);
}

}  // namespace
}  // namespace travlex
