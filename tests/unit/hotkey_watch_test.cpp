/*
 * Tests how terminal key events drive the resident hotkey code; the events are written as kitty
 * keyboard protocol sequences and parsed by Event. ApplyKeyEvent folds the events into a
 * ShiftState made of a flag byte and a byte of held keys. ShiftStateWord packs that state for
 * comparison, and ClearHeldShifts partly resets it. HotkeyFromCode turns a six-digit setup code
 * into a Hotkey, and a HotkeyWatch answers each fed event with Pass, PopUp or Swallow. After PopUp
 * the watch stays pending until poppedUp(), then passes every event until poppedDown() arms it
 * again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hotkey_names.h"
#include "relay/hotkey_watch.h"
#include "host/kitty_keys.h"
#include "relay/shift_state.h"
#include "machine/machine.h"
#include "support/kitty_key_event.h"

namespace travlex {
namespace {

// Presses and releases as a terminal speaking the protocol sends them with
// flags 1, 2 and 8 (the modifier bits on modifier events vary by terminal).
const std::string kLShift = "\x1b[57441u", kLShiftUp = "\x1b[57441;2:3u";
// The field after the first semicolon is 1 plus the modifier bits, so 2 is Shift, 3 Alt, 5 Ctrl,
// 65 Caps Lock and 129 Num Lock. A following :2 marks a repeat and :3 a release.
const std::string kRShift = "\x1b[57447;2u", kRShiftUp = "\x1b[57447;2:3u";
const std::string kLCtrl = "\x1b[57442u", kLCtrlUp = "\x1b[57442;5:3u";
const std::string kRCtrl = "\x1b[57448u", kRCtrlUp = "\x1b[57448;5:3u";
const std::string kLAlt = "\x1b[57443u", kLAltUp = "\x1b[57443;3:3u";
const std::string kRAlt = "\x1b[57449u", kRAltUp = "\x1b[57449;3:3u";
const std::string kCaps = "\x1b[57358u", kCapsRepeat = "\x1b[57358;65:2u",
                  kCapsUp = "\x1b[57358;65:3u";
const std::string kNum = "\x1b[57360u", kNumUp = "\x1b[57360;129:3u";
const std::string kScroll = "\x1b[57359u", kScrollUp = "\x1b[57359;1:3u";
const std::string kInsert = "\x1b[2~", kInsertUp = "\x1b[2;1:3~";
const std::string kShiftSpace = "\x1b[32;2u", kShiftSpaceUp = "\x1b[32;2:3u";
const std::string kShiftSpaceRepeat = "\x1b[32;2:2u";
const std::string kSpace = "\x1b[32u";
const std::string kA = "\x1b[97u", kAUp = "\x1b[97;1:3u";
const std::string kShiftA = "\x1b[97;2u";
// Alt with Print Screen, which the shift-state cases count as SysReq while it is held.
const std::string kAltPrint = "\x1b[57361;3u", kAltPrintUp = "\x1b[57361;3:3u";
const std::string kPause = "\x1b[57362u";

// Each call starts from a default ShiftState, so a case depends only on its own keys.
ShiftState Apply(const std::vector<std::string>& keys) {
  ShiftState s;
  for (const std::string& k : keys) ApplyKeyEvent(s, Event(k));
  return s;
}

struct ShiftCase {
  const char* what;
  std::vector<std::string> keys;
  uint8_t flags, extended;
};

// Ctrl and Alt stay in the flag byte while either side is held, but the left bit of the second
// byte follows the left key alone. A lock key toggles on its press, never on a repeat, and its
// held bit lasts until release. Pause lasts until the next key. A press whose modifiers lack Shift
// or Ctrl drops those flags as lost releases, while a release of an ordinary key does not.
TEST(ShiftState, FlagBytesFollowTheKeysHeld) {
  const std::vector<ShiftCase> cases = {
      {"left shift", {kLShift}, kbd::kLeftShift, 0},
      {"right shift", {kRShift}, kbd::kRightShift, 0},
      {"both shifts", {kLShift, kRShift}, kbd::kLeftShift | kbd::kRightShift, 0},
      {"left shift let go", {kLShift, kRShift, kLShiftUp}, kbd::kRightShift, 0},
      {"left ctrl", {kLCtrl}, kbd::kCtrl, kbd18::kLeftCtrl},
      {"right ctrl", {kRCtrl}, kbd::kCtrl, 0},
      {"left alt", {kLAlt}, kbd::kAlt, kbd18::kLeftAlt},
      {"right alt", {kRAlt}, kbd::kAlt, 0},
      {"one ctrl of two let go", {kLCtrl, kRCtrl, kLCtrlUp}, kbd::kCtrl, 0},
      {"other ctrl of two let go", {kLCtrl, kRCtrl, kRCtrlUp}, kbd::kCtrl, kbd18::kLeftCtrl},
      {"both ctrls let go", {kLCtrl, kRCtrl, kRCtrlUp, kLCtrlUp}, 0, 0},
      {"one alt of two let go", {kLAlt, kRAlt, kRAltUp}, kbd::kAlt, kbd18::kLeftAlt},
      {"both alts let go", {kRAlt, kLAlt, kLAltUp, kRAltUp}, 0, 0},
      {"caps lock held", {kCaps}, kbd::kCaps, kbd18::kCapsHeld},
      {"caps lock repeating", {kCaps, kCapsRepeat}, kbd::kCaps, kbd18::kCapsHeld},
      {"caps lock on", {kCaps, kCapsUp}, kbd::kCaps, 0},
      {"caps lock off again", {kCaps, kCapsUp, kCaps, kCapsUp}, 0, 0},
      {"num lock held", {kNum}, kbd::kNum, kbd18::kNumHeld},
      {"num lock on", {kNum, kNumUp}, kbd::kNum, 0},
      {"scroll lock held", {kScroll}, kbd::kScroll, kbd18::kScrollHeld},
      {"scroll lock on", {kScroll, kScrollUp}, kbd::kScroll, 0},
      {"insert held", {kInsert}, kbd::kInsert, kbd18::kInsertHeld},
      {"insert on", {kInsert, kInsertUp}, kbd::kInsert, 0},
      {"ctrl insert toggles nothing", {kLCtrl, "\x1b[2;5~"}, kbd::kCtrl, kbd18::kLeftCtrl},
      {"sysreq held", {kLAlt, kAltPrint}, kbd::kAlt, kbd18::kLeftAlt | kbd18::kSysReq},
      {"sysreq let go", {kLAlt, kAltPrint, kAltPrintUp}, kbd::kAlt, kbd18::kLeftAlt},
      {"pause", {kPause}, 0, kbd18::kPause},
      {"pause ends at the next key", {kPause, kA}, 0, 0},
      {"shift typed with", {kLShift, kShiftA}, kbd::kLeftShift, 0},
      {"shift release lost", {kLShift, kA}, 0, 0},
      {"ctrl release lost", {kRCtrl, kLCtrl, kA}, 0, 0},
      {"a release says nothing", {kLShift, kAUp}, kbd::kLeftShift, 0},
  };
  for (const ShiftCase& c : cases) {
    const ShiftState s = Apply(c.keys);
    EXPECT_EQ(s.flags, c.flags) << c.what;
    EXPECT_EQ(s.extended, c.extended) << c.what;
  }
}

// The word holds the held-modifier bits low and the held-key bits high. It leaves out the lock
// toggles and the left Ctrl and Alt bits. Held Caps Lock with Left Shift gives 0x4002, but Caps
// Lock merely on adds nothing to Left Shift's 2.
TEST(ShiftState, WordHasShiftBitsAndHeldKeysButNotLeftCtrlOrAlt) {
  EXPECT_EQ(ShiftStateWord(Apply({kLShift, kRShift})), 3);
  EXPECT_EQ(ShiftStateWord(Apply({kLCtrl, kLAlt})), 12);
  EXPECT_EQ(ShiftStateWord(Apply({kCaps, kCapsUp, kNum, kNumUp, kLShift})), 2);
  EXPECT_EQ(ShiftStateWord(Apply({kCaps, kLShift})), 0x4002);
  EXPECT_EQ(ShiftStateWord(Apply({kInsert})), 0x8000);
  EXPECT_EQ(ShiftStateWord(Apply({kPause})), 0x0800);
}

// The held Shifts, Ctrl and the held Scroll Lock bit are cleared.
TEST(ShiftState, ClearingHeldShiftsKeepsLocksAndLeftKeys) {
  ShiftState s = Apply({kCaps, kCapsUp, kLShift, kRShift, kLCtrl, kScroll});
  ClearHeldShifts(s);
  EXPECT_EQ(s.flags, kbd::kCaps | kbd::kScroll);
  EXPECT_EQ(s.extended, kbd18::kLeftCtrl);  // bits 0-2 stay
}

// The first three digits give the mask and the last three the scan code, cut to a byte, so 300
// becomes 44. The code must be exactly six digits. The all-zero code is refused, but a zero mask
// alone is not.
TEST(HotkeyFromCode, DigitsBecomeMaskAndScanCode) {
  EXPECT_EQ(HotkeyFromCode("003057"), (Hotkey{3, 57}));
  EXPECT_EQ(HotkeyFromCode("011000"), (Hotkey{11, 0}));
  EXPECT_EQ(HotkeyFromCode("000030"), (Hotkey{0, 30}));
  EXPECT_EQ(HotkeyFromCode("999300"), (Hotkey{999, 300 & 0xFF}));
  for (const char* bad : {"000000", "X1X1X1", "03057", "0030570", "00305 ", "-03057"}) {
    EXPECT_EQ(HotkeyFromCode(bad), std::nullopt) << bad;
  }
}

using V = HotkeyVerdict;

struct Step {
  std::string key;
  HotkeyVerdict verdict;
};

struct HotkeyCase {
  const char* what;
  std::string_view code;
  std::vector<Step> steps;
};

// A code that fails to parse is reported as a failure, and the watch is built from a default
// Hotkey so the later steps still run.
HotkeyWatch WatchFor(std::string_view code) {
  const std::optional<Hotkey> h = HotkeyFromCode(code);
  EXPECT_TRUE(h.has_value()) << code;
  return HotkeyWatch(h.value_or(Hotkey{}));
}

void RunSteps(const HotkeyCase& c) {
  HotkeyWatch w = WatchFor(c.code);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    EXPECT_EQ(w.feed(Event(c.steps[i].key)), c.steps[i].verdict)
        << c.what << ", step " << i << " " << testing::PrintToString(c.steps[i].key);
  }
}

// A chord that pops each of the nine hotkeys up, by setup key.
struct Chord {
  std::string_view code;
  std::vector<std::string> keys;  // the last completes it
};

// Every key before the last must pass and the last must pop up, leaving no shift held. The same
// keys must never pop up any other watch.
TEST(HotkeyWatch, EveryHotkeyOfTheSetupPopsUpOnItsChord) {
  const std::vector<Chord> chords = {
      {"003057", {kLShift, kRShift, kShiftSpace}},
      {"011000", {kLShift, kRShift, kLAlt}},
      {"007000", {kRShift, kLShift, kRCtrl}},
      {"002057", {kLShift, kShiftSpace}},
      {"001057", {kRShift, kShiftSpace}},
      {"010000", {kLShift, kRAlt}},
      {"009000", {kLAlt, kRShift}},
      {"006000", {kLCtrl, kLShift}},
      {"005000", {kRShift, kLCtrl}},
  };
  ASSERT_EQ(chords.size(), kHotkeyChoices.size());
  for (std::size_t i = 0; i < chords.size(); ++i) {
    ASSERT_EQ(chords[i].code, kHotkeyChoices[i].code);
    HotkeyWatch w = WatchFor(chords[i].code);
    const std::vector<std::string>& keys = chords[i].keys;
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
      EXPECT_EQ(w.feed(Event(keys[k])), V::Pass) << chords[i].code << " key " << k;
    }
    EXPECT_EQ(w.feed(Event(keys.back())), V::PopUp) << chords[i].code;
    EXPECT_TRUE(w.pending());
    EXPECT_EQ(w.shift().flags & 0x0F, 0) << chords[i].code << ": shifts still held";
    // Each other hotkey's chord is not this one.
    for (std::size_t j = 0; j < chords.size(); ++j) {
      if (j == i) continue;
      HotkeyWatch other = WatchFor(chords[j].code);
      for (const std::string& k : keys) {
        EXPECT_NE(other.feed(Event(k)), V::PopUp)
            << chords[i].code << " chord popped " << chords[j].code << " up";
      }
    }
  }
}

// The whole shift-state word is compared. An extra Shift, Ctrl, or a held Caps Lock, Num Lock or
// Insert blocks the pop-up, but Caps Lock that is merely on does not: 66 is 1 + Shift 1 + Caps 64.
// A repeat event can also complete a chord.
TEST(HotkeyWatch, ShiftStateWordIsComparedWhole) {
  const std::vector<HotkeyCase> cases = {
      {"space with one shift only", "003057", {{kLShift, V::Pass}, {kShiftSpace, V::Pass}}},
      {"space without shifts", "003057", {{kSpace, V::Pass}}},
      {"both shifts and another key", "003057",
       {{kLShift, V::Pass}, {kRShift, V::Pass}, {kShiftA, V::Pass}}},
      {"left-shift hotkey with both held", "002057",
       {{kLShift, V::Pass}, {kRShift, V::Pass}, {kShiftSpace, V::Pass}}},
      {"held caps lock blocks", "003057",
       {{kCaps, V::Pass}, {kLShift, V::Pass}, {kRShift, V::Pass}, {kShiftSpace, V::Pass}}},
      {"caps lock merely on does not", "003057",
       {{kCaps, V::Pass}, {kCapsUp, V::Pass}, {kLShift, V::Pass}, {kRShift, V::Pass},
        {"\x1b[32;66u", V::PopUp}}},
      {"held insert blocks", "003057",
       {{kLShift, V::Pass}, {kRShift, V::Pass}, {"\x1b[2;2~", V::Pass},
        {kShiftSpace, V::Pass}}},
      {"held num lock blocks a chord of shifts", "011000",
       {{kNum, V::Pass}, {kLShift, V::Pass}, {kRShift, V::Pass}, {kLAlt, V::Pass}}},
      {"ctrl too many", "011000",
       {{kLCtrl, V::Pass}, {kLShift, V::Pass}, {kRShift, V::Pass}, {kLAlt, V::Pass}}},
      {"the chord after a let-go key", "003057",
       {{kLShift, V::Pass}, {kLShiftUp, V::Pass}, {kRShift, V::Pass}, {kShiftSpace, V::Pass},
        {kLShift, V::Pass}, {kShiftSpaceRepeat, V::PopUp}}},
  };
  for (const HotkeyCase& c : cases) RunSteps(c);
}

// With scan code 0 the chord is the mask alone, so a release that leaves exactly the mask held
// also pops up. For 007000, letting go of Alt leaves Ctrl and both Shifts held.
TEST(HotkeyWatch, ChordOfShiftsAloneMatchesOnAReleaseToo) {
  RunSteps({"alt let go out of four", "007000",
       {{kLCtrl, V::Pass}, {kLAlt, V::Pass}, {kLShift, V::Pass}, {kRShift, V::Pass},
        {kLAltUp, V::PopUp}}});
  RunSteps({"right ctrl let go out of four", "011000",
       {{kRCtrl, V::Pass}, {kLAlt, V::Pass}, {kLShift, V::Pass}, {kRShift, V::Pass},
        {kRCtrlUp, V::PopUp}}});
}

// While the watch is pending, presses, repeats and their releases are swallowed, and so is the
// release of the key that completed the chord. Releases of keys whose presses passed go through,
// so the foreground program sees them.
TEST(HotkeyWatch, KeysUntilThePopUpAreDiscardedAndTheirReleasesToo) {
  HotkeyWatch w = WatchFor("003057");
  EXPECT_EQ(w.feed(Event(kLShift)), V::Pass);
  EXPECT_EQ(w.feed(Event(kRShift)), V::Pass);
  EXPECT_EQ(w.feed(Event(kShiftSpace)), V::PopUp);
  EXPECT_EQ(w.feed(Event(kShiftSpaceRepeat)), V::Swallow);
  EXPECT_EQ(w.feed(Event(kShiftA)), V::Swallow);
  EXPECT_EQ(w.feed(Event(kShiftSpaceUp)), V::Swallow);
  EXPECT_EQ(w.feed(Event(kLShiftUp)), V::Pass);  // its press went through
  EXPECT_EQ(w.feed(Event("\x1b[97;2:3u")), V::Swallow);
  EXPECT_EQ(w.feed(Event(kRShiftUp)), V::Pass);
  EXPECT_EQ(w.shift().flags & 0x0F, 0);

  w.poppedUp();
  EXPECT_FALSE(w.pending());
  // TRAVLEX is up: it reads the keys, the hotkey among them.
  EXPECT_EQ(w.feed(Event(kA)), V::Pass);
  EXPECT_EQ(w.feed(Event(kLShift)), V::Pass);
  EXPECT_EQ(w.feed(Event(kRShift)), V::Pass);
  EXPECT_EQ(w.feed(Event(kShiftSpace)), V::Pass);
  EXPECT_EQ(w.shift().flags & 0x0F, kbd::kLeftShift | kbd::kRightShift);
  EXPECT_EQ(w.feed(Event(kShiftSpaceUp)), V::Pass);
  EXPECT_EQ(w.feed(Event(kAUp)), V::Pass);

  // Both Shifts are still held, so Shift+Space alone pops up again.
  w.poppedDown();
  EXPECT_EQ(w.feed(Event(kShiftSpace)), V::PopUp);
}

// Right Alt's release is swallowed because its press made the pop-up. The Right Shift release
// passes because its press did.
TEST(HotkeyWatch, ModifierThatCompletesTheChordHasItsReleaseSwallowed) {
  RunSteps({"both shifts and alt", "011000",
       {{kLShift, V::Pass}, {kRShift, V::Pass}, {kRAlt, V::PopUp}, {kRShiftUp, V::Pass},
        {kRAltUp, V::Swallow}, {kRAlt, V::Pass}, {kRAltUp, V::Pass}}});
}

}  // namespace
}  // namespace travlex
