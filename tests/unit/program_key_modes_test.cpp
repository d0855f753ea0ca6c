/*
 * Checks that ProgramOutputFilter passes the program's output on to the terminal while tracking
 * cursor-key mode 1, keypad mode (ESC = and ESC >) and the stack of flags pushed, popped, set and
 * queried with CSI ... u. Push, pop, set and query sequences are kept from the terminal, and the
 * query is answered back to the program. On entering an alternate screen, and after a full reset,
 * the filter sends its own flags (11) to the terminal. Before leaving an alternate screen it pops
 * them. Escapes cut across writes are held until complete or until flush gives them up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/program_key_modes.h"

namespace travlex {
namespace {

// One scenario: the writes are fed in order, and the outputs of all of them are joined before
// comparing.
struct Case {
  const char* what;
  std::vector<std::string> writes;  // as the program wrote them
  // toProgram holds replies the filter makes itself, such as the answer to a CSI ? u query.
  std::string toTerminal, toProgram;
  // In the cases below the first value is cursor-key application mode, the second keypad
  // application mode and the third the current flags.
  ProgramKeyModes modes;
};

TEST(ProgramOutputFilter, FollowsTheModesAndKeepsFlagsFromTheTerminal) {
  // Worked numbers for set: flags 1 with "=8;2u" give 1|8 = 9, and flags 15 with "=2;3u" give 15 &
  // ~2 = 13; "=5u" with no mode replaces 0 by 5. "<2u" pops two entries, so pushes of 1 and 3
  // leave 0.
  const std::vector<Case> cases = {
      {"plain text", {"hello\r\n"}, "hello\r\n", "", {false, false, 0}},
      {"cursor keys", {"\x1b[?1h"}, "\x1b[?1h", "", {true, false, 0}},
      {"cursor keys off", {"\x1b[?1h", "\x1b[?1l"}, "\x1b[?1h\x1b[?1l", "", {false, false, 0}},
      {"cursor keys among others", {"\x1b[?25;1h"}, "\x1b[?25;1h", "", {true, false, 0}},
      {"mode 12 is not 1", {"\x1b[?12h"}, "\x1b[?12h", "", {false, false, 0}},
      {"keypad", {"\x1b="}, "\x1b=", "", {false, true, 0}},
      {"keypad off", {"\x1b=x\x1b>"}, "\x1b=x\x1b>", "", {false, false, 0}},
      {"push", {"\x1b[>11u"}, "", "", {false, false, 11}},
      {"push split over writes", {"a\x1b[", ">1", "u", "b"}, "ab", "", {false, false, 1}},
      {"push then pop", {"\x1b[>1u\x1b[>3u\x1b[<u"}, "", "", {false, false, 1}},
      {"pop two", {"\x1b[>1u\x1b[>3u\x1b[<2u"}, "", "", {false, false, 0}},
      {"set", {"\x1b[>1u\x1b[=8;2u"}, "", "", {false, false, 9}},
      {"set removing", {"\x1b[>15u\x1b[=2;3u"}, "", "", {false, false, 13}},
      {"set without mode", {"\x1b[=5u"}, "", "", {false, false, 5}},
      {"query", {"\x1b[>3u\x1b[?u"}, "", "\x1b[?3u", {false, false, 3}},
      // The terminal's alternate screen has a stack of its own, so the
      // relay's flags go there too, and come off before the program leaves.
      {"alternate screen has its own flags",
       {"\x1b[>1u\x1b[?1049h\x1b[>8u"}, "\x1b[?1049h\x1b[>11u", "", {false, false, 8}},
      {"and the main screen keeps its own",
       {"\x1b[>1u\x1b[?1049h\x1b[>8u\x1b[?1049l"}, "\x1b[?1049h\x1b[>11u\x1b[<u\x1b[?1049l", "",
       {false, false, 1}},
      {"47 and 1047 are alternate screens too",
       {"\x1b[?47h", "\x1b[?47l", "\x1b[?1047h", "\x1b[?1047l"},
       "\x1b[?47h\x1b[>11u\x1b[<u\x1b[?47l\x1b[?1047h\x1b[>11u\x1b[<u\x1b[?1047l", "", {false, false, 0}},
      {"entered twice, pushed once", {"\x1b[?1049h\x1b[?1047h"}, "\x1b[?1049h\x1b[>11u\x1b[?1047h", "",
       {false, false, 0}},
      {"left when not there: nothing popped", {"\x1b[?1049l"}, "\x1b[?1049l", "", {false, false, 0}},
      {"among other modes", {"\x1b[?1049;1h"}, "\x1b[?1049;1h\x1b[>11u", "", {true, false, 0}},
      // A full reset empties the terminal's stacks: the relay's go back.
      {"full reset", {"\x1b[?1h\x1b=\x1b[>8u\x1b" "c"}, "\x1b[?1h\x1b=\x1b" "c\x1b[>11u", "",
       {false, false, 0}},
      {"full reset on the alternate screen", {"\x1b[?1049h\x1b" "c\x1b[?1049l"},
       "\x1b[?1049h\x1b[>11u\x1b" "c\x1b[>11u\x1b[?1049l", "", {false, false, 0}},
      {"soft reset", {"\x1b[?1h\x1b=\x1b[!p"}, "\x1b[?1h\x1b=\x1b[!p", "", {false, false, 0}},
      {"two escapes", {"\x1b\x1b[>2u"}, "\x1b", "", {false, false, 2}},
      {"cursor report request goes on", {"\x1b[6n"}, "\x1b[6n", "", {false, false, 0}},
      {"cut by a control byte", {"\x1b[>1\ru"}, "\x1b[>1\ru", "", {false, false, 0}},
      {"colours", {"\x1b[1;31mred\x1b[0m"}, "\x1b[1;31mred\x1b[0m", "", {false, false, 0}},
  };
  // A fresh filter for each case, so modes or held bytes from one case cannot reach the next.
  for (const Case& c : cases) {
    ProgramOutputFilter f;
    FilteredOutput all;
    for (const std::string& w : c.writes) {
      // Each write is fed separately; a sequence split over writes must come out exactly as if it
      // had been written at once.
      const FilteredOutput o = f.feed(w);
      all.toTerminal += o.toTerminal;
      all.toProgram += o.toProgram;
    }
    EXPECT_EQ(all.toTerminal, c.toTerminal) << c.what;
    EXPECT_EQ(all.toProgram, c.toProgram) << c.what;
    const ProgramKeyModes m = f.modes();
    EXPECT_EQ(m.cursorKeysApplication, c.modes.cursorKeysApplication) << c.what;
    EXPECT_EQ(m.keypadApplication, c.modes.keypadApplication) << c.what;
    EXPECT_EQ(m.kittyFlags, c.modes.kittyFlags) << c.what;
  }
}

// flush hands back the held partial "\x1b[>" unchanged and empties the hold. The later "1u" is
// then plain text, so the flags stay 0.
TEST(ProgramOutputFilter, HeldSequenceGoesOnAtAPause) {
  ProgramOutputFilter f;
  EXPECT_EQ(f.feed("ab\x1b[>").toTerminal, "ab");
  EXPECT_EQ(f.flush(), "\x1b[>");
  EXPECT_EQ(f.flush(), "");
  EXPECT_EQ(f.feed("1u").toTerminal, "1u");
  EXPECT_EQ(f.modes().kittyFlags, 0);
}

// A sequence too long to hold is not swallowed or cut: all 1002 bytes come out of the same feed
// call.
TEST(ProgramOutputFilter, OverlongSequenceGoesOnUntouched) {
  ProgramOutputFilter f;
  const std::string s = "\x1b[" + std::string(1000, '1') + "m";
  EXPECT_EQ(f.feed(s).toTerminal, s);
}

}  // namespace
}  // namespace travlex
