/*
 * Tests the probe that asks the terminal about the keyboard protocol and then its attributes, and
 * tells from the replies whether the protocol is spoken and which flags it reports. Reads are fed
 * one at a time; the verdict stays nullopt until the attributes answer arrives, and timedOut
 * settles it on silence. Bytes outside the answers are kept as typed-ahead keys, never lost.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "relay/key_encoder.h"
#include "relay/terminal_probe.h"

namespace travlex {
namespace {

TEST(TerminalProbe, AsksForTheProtocolThenTheAttributes) {
  EXPECT_EQ(kProbeQuery, "\x1b[?u\x1b[c");
  // The enable string carries kflag::kRelay in decimal, giving "\x1b[>11u".
  EXPECT_EQ(kEnableKeys, "\x1b[>" + std::to_string(kflag::kRelay) + "u");
  EXPECT_EQ(kflag::kRelay, 11);
  EXPECT_EQ(kDisableKeys, "\x1b[<u");
}

struct Case {
  const char* terminal;
  std::vector<std::string> replies;  // as the reads bring them
  std::optional<ProbeVerdict> verdict;
  std::string typedAhead;
};

TEST(TerminalProbe, TellsTheTerminalsApart) {
  const std::vector<Case> cases = {
      {"kitty", {"\x1b[?0u\x1b[?62;c"}, ProbeVerdict{true, 0}, ""},
      {"kitty with flags already pushed", {"\x1b[?1u", "\x1b[?62;c"}, ProbeVerdict{true, 1}, ""},
      {"foot, answer cut into bytes", {"\x1b", "[", "?", "0", "u", "\x1b[?6", "2;4c"},
       ProbeVerdict{true, 0}, ""},
      {"xterm", {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}, ProbeVerdict{false, 0}, ""},
      {"tmux", {"\x1b[?1;2c"}, ProbeVerdict{false, 0}, ""},
      {"linux console", {"\x1b[?6c"}, ProbeVerdict{false, 0}, ""},
      {"keys typed before the answer", {"ls\x1b[?0u", "\x1b[?62c"}, ProbeVerdict{true, 0}, "ls"},
      {"keys typed after the answer", {"\x1b[?62c", "x\r"}, ProbeVerdict{false, 0}, "x\r"},
      {"keys in the same read after the answer", {"\x1b[?62cab"}, ProbeVerdict{false, 0}, "ab"},
      {"no answer yet", {"\x1b[?0u"}, std::nullopt, ""},
      {"nothing", {}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    TerminalProbe p;
    std::optional<ProbeVerdict> got;
    // got keeps only the last read's result; for "kitty with flags already pushed" the first read
    // gives nullopt and the second gives {true, 1}.
    for (const std::string& r : c.replies) got = p.feed(r);
    EXPECT_EQ(got, c.verdict) << c.terminal;
    EXPECT_EQ(p.typedAhead(), c.typedAhead) << c.terminal;
  }
}

TEST(TerminalProbe, SilenceEndsTheWait) {
  TerminalProbe silent;
  EXPECT_EQ(silent.timedOut(), (ProbeVerdict{false, 0}));

  TerminalProbe halfAnswered;
  EXPECT_EQ(halfAnswered.feed("\x1b[?3u"), std::nullopt);
  EXPECT_EQ(halfAnswered.timedOut(), (ProbeVerdict{true, 3}));

  TerminalProbe cutShort;  // an unfinished answer is no answer, and no key
  EXPECT_EQ(cutShort.feed("q\x1b[?"), std::nullopt);
  EXPECT_EQ(cutShort.timedOut(), (ProbeVerdict{false, 0}));
  // The answer completed after the timeout does not change the verdict, and the unfinished bytes
  // never became keys, so only "q" is typed ahead.
  EXPECT_EQ(cutShort.feed("62c"), (ProbeVerdict{false, 0}));
  EXPECT_EQ(cutShort.typedAhead(), "q");

  TerminalProbe late;  // an answer after the wait changes nothing
  EXPECT_EQ(late.timedOut(), (ProbeVerdict{false, 0}));
  EXPECT_EQ(late.feed("\x1b[?0u\x1b[?62cz"), (ProbeVerdict{false, 0}));
  EXPECT_EQ(late.typedAhead(), "z");
}

}  // namespace
}  // namespace travlex
