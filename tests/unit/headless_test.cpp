/*
 * Tests the headless host, which stands in for a person at a simulated PC. Timed waits jump a
 * virtual tick clock instead of sleeping. Scripted keys are handed over one at a time, only when
 * the program reads one, and running out of script raises ScriptExhausted. The tests also check
 * the readers that turn screen pages into text, attributes and dumps, and the record of programs
 * started through the machine. Most tests use the BarePc fixture, whose s, host and pc members
 * share one machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/headless.h"
#include "machine/keys.h"
#include "screen/screen.h"
#include "support/bare_pc.h"
#include "support/test_pc.h"

namespace travlex {
namespace {

// At 18 ticks a second, 60 seconds is 1080 ticks. They reach both the host's clock and the BIOS
// tick word, and the five-second wall-clock bound shows no real sleep took place.
TEST(Headless, TimedWaitsJumpTheVirtualClockWithoutSleeping) {
  test::BarePc r;
  const auto start = std::chrono::steady_clock::now();
  WaitSeconds(r.s, 60);  // over a minute of ticks
  EXPECT_EQ(r.host.ticks(), 60u * 18u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.pc.wordAt(bda::kTicks), 60 * 18);

  r.host.advance(7);
  EXPECT_EQ(r.pc.ticks(), 60u * 18u + 7u);
  // A wait for a moment already past leaves the clock alone.
  r.host.idle(r.pc, 5u);
  EXPECT_EQ(r.host.ticks(), 60u * 18u + 7u);
}

// Reading keys that are already scripted costs no virtual time.
TEST(Headless, ClockStandsStillWhileKeysAreRead) {
  test::BarePc r;
  r.host.type("ab");
  ReadKey(r.s);
  ReadKey(r.s);
  EXPECT_EQ(r.host.ticks(), 0u);
}

// The host holds scripted keys itself and never types ahead into the BIOS buffer. Each ReadKey
// takes exactly one, with the listed ASCII and scan codes, and a fifth read finds the script
// empty.
TEST(Headless, KeysArriveOneAtATimeWhenTheProgramWaits) {
  test::BarePc r;
  r.host.type("aB1");
  r.host.press(keys::kEnter);
  EXPECT_EQ(r.host.pendingKeys(), 4u);
  EXPECT_FALSE(r.pc.peekKey());  // nothing typed ahead into the BIOS buffer

  struct Expect {
    uint8_t ascii, scan;
  };
  const Expect expected[] = {{'a', 30}, {'B', 48}, {'1', 2}, {13, 28}};
  std::size_t left = 4;
  for (const Expect& e : expected) {
    const KeyRead k = ReadKey(r.s);
    EXPECT_EQ(k.ascii, e.ascii);
    EXPECT_EQ(k.scan, e.scan);
    EXPECT_EQ(r.host.pendingKeys(), --left);
    EXPECT_FALSE(r.pc.peekKey());
  }
  EXPECT_THROW(ReadKey(r.s), ScriptExhausted);
}

// Ins goes through the keyboard interrupt, so besides returning scan 82 it turns on the insert
// lock.
TEST(Headless, ScriptedInsGoesThroughTheKeyboardInterrupt) {
  test::BarePc r;
  r.host.press(keys::kIns);
  const KeyRead k = ReadKey(r.s);
  EXPECT_EQ(k.scan, 82);
  EXPECT_TRUE(GetLockKeys(r.s).insert);
}

// Waiting, flushing and polling need no key and must not throw; only GetKeyInSet, which blocks for
// a key from the set, does. A lower-case n is answered as upper-case N.
TEST(Headless, ScriptExhaustedOnlyWhenAKeyIsNeeded) {
  test::BarePc r;
  EXPECT_NO_THROW(WaitTicks(r.s, 3));
  EXPECT_NO_THROW(FlushKeys(r.s));
  EXPECT_EQ(PollKey(r.s).scan, 0);
  std::string answer = " ";
  EXPECT_THROW(GetKeyInSet(r.s, "YN", answer), ScriptExhausted);
  r.host.press(keys::Char('n'));
  GetKeyInSet(r.s, "YN", answer);
  EXPECT_EQ(answer, "N");
}

// The loop sees ESC once, then keeps polling an empty script with one-tick waits. The host throws
// after kEmptyPollLimit empty polls, so the tick count ends equal to that limit.
TEST(Headless, APollLoopThatPassesTimeStillRunsOutOfScript) {
  test::BarePc r;
  r.host.press(keys::kEsc);
  int keysSeen = 0;
  EXPECT_THROW(
      for (;;) {
        if (PollKey(r.s).ascii == 27) ++keysSeen;
        WaitTicks(r.s, 1);
      },
      ScriptExhausted);
  EXPECT_EQ(keysSeen, 1);
  EXPECT_EQ(r.host.ticks(), static_cast<uint32_t>(HeadlessHost::kEmptyPollLimit));
}

// The host fills in the machine's host pointer on construction and clears it when destroyed.
TEST(Headless, DetachesFromTheMachineWhenDestroyed) {
  Machine pc;
  {
    HeadlessHost host(pc);
    EXPECT_EQ(pc.host, &host);
  }
  EXPECT_EQ(pc.host, nullptr);
}

// WriteAt takes a 1-based row and column, an attribute and an optional page. Row 25, column 78
// fills the last three cells, and page 2, column 5 leaves four blanks. Attributes read as two hex
// digits per cell, with 07 for untouched cells, so offset 152 is cell 77 of 80.
TEST(Headless, ScreenTextAttrsAndDumpShowAPage) {
  test::BarePc r;
  WriteAt(r.s, "Top", 1, 1, 0x1E);
  WriteAt(r.s, "end", 25, 78, 0xC7);
  WriteAt(r.s, "two", 1, 5, 0x4F, 2);

  std::string row1 = "Top" + std::string(77, ' ');
  EXPECT_EQ(ScreenText(r.pc, 1), row1);
  std::string row25 = std::string(77, ' ') + "end";
  EXPECT_EQ(ScreenText(r.pc, 25), row25);
  EXPECT_EQ(ScreenText(r.pc, 1, 2), "    two" + std::string(73, ' '));

  std::string attrs1 = "1E1E1E";
  for (int i = 3; i < 80; ++i) attrs1 += "07";
  EXPECT_EQ(ScreenAttrs(r.pc, 1), attrs1);
  EXPECT_EQ(ScreenAttrs(r.pc, 25).substr(152), "07C7C7C7");
  EXPECT_EQ(ScreenAttrs(r.pc, 1, 2).substr(8, 6), "4F4F4F");

  const std::string dump = ScreenDump(r.pc);
  // A dump is 25 rows of 80 joined by 24 newlines, with none after the last row.
  ASSERT_EQ(dump.size(), 25u * 80u + 24u);
  EXPECT_EQ(dump.substr(0, 81), row1 + "\n");
  EXPECT_EQ(dump.substr(dump.size() - 80), row25);
  for (int row = 1; row < 25; ++row) EXPECT_EQ(dump[static_cast<std::size_t>(row * 81 - 1)], '\n');
  EXPECT_EQ(ScreenDump(r.pc, 2).substr(0, 80), ScreenText(r.pc, 1, 2));
}

// exec returns the status the host was told to give, and the host records the arguments and the
// canonical directory the program ran in.
TEST(Headless, StartedProgramsAreRecordedWithTheirDirectory) {
  test::TestPc t;
  t.host.programStatus = 3;
  EXPECT_EQ(t.pc.exec({"COMMAND.COM", "/C", "DIR"}), 3);
  ASSERT_EQ(t.host.started.size(), 1u);
  EXPECT_EQ(t.host.started[0], (std::vector<std::string>{"COMMAND.COM", "/C", "DIR"}));
  ASSERT_EQ(t.host.startedIn.size(), 1u);
  EXPECT_EQ(t.host.startedIn[0], std::filesystem::canonical(t.zept).string());
}

}  // namespace
}  // namespace travlex
