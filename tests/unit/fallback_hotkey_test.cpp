#include <gtest/gtest.h>

#include <cstdlib>

#include "relay/fallback_hotkey.h"
#include "relay/resident_kernel.h"

namespace travlex {
namespace {

TEST(FallbackHotkey, NamesAreParsedOrRefused) {
  const struct {
    const char* text;
    int byte;  // -1: refused
    const char* name;
  } cases[] = {
      {"Ctrl+]", 0x1D, "Ctrl+]"}, {"ctrl+g", 0x07, "Ctrl+G"}, {"C-\\", 0x1C, "Ctrl+\\"},
      {"^_", 0x1F, "Ctrl+_"},     {"^T", 0x14, "Ctrl+T"},     {"Ctrl+[", -1, ""},
      {"Ctrl+M", -1, ""},         {"Ctrl+i", -1, ""},         {"Ctrl+@", -1, ""},
      {"Ctrl+1", -1, ""},         {"Ctrl+", -1, ""},          {"F12", -1, ""},
      {"Ctrl+]]", -1, ""},        {"", -1, ""},
  };
  for (const auto& c : cases) {
    const auto k = ParseFallbackHotkey(c.text);
    if (c.byte < 0) {
      EXPECT_FALSE(k) << c.text;
      continue;
    }
    ASSERT_TRUE(k) << c.text;
    EXPECT_EQ(k->byte, c.byte) << c.text;
    EXPECT_EQ(k->name, c.name) << c.text;
  }
}

// Reads as they arrive, and where in them the hotkey was seen.
TEST(FallbackHotkey, ScannerFindsTheKeyOutsideSequencesAndPastes) {
  const struct {
    std::vector<std::string> reads;
    int foundIn;          // index of the read holding the hotkey, -1 none
    std::size_t before;   // bytes of that read before it
  } cases[] = {
      {{"ls\x1d"}, 0, 2},
      {{"\x1dls"}, 0, 0},
      {{"abc"}, -1, 0},
      {{"\x1b[93;5u"}, 0, 0},
      {{"x\x1b[93;5:1u"}, 0, 1},
      {{"\x1b[97;5u"}, -1, 0},
      {{"\x1b[200~a\x1d" "b\x1b[201~"}, -1, 0},
      {{"\x1b[200~a\x1b[201~\x1d"}, 0, 13},
      {{"\x1b[200~a", "\x1d", "\x1b[20", "1~", "q\x1d"}, 4, 1},
      {{"\x1b[93;", "5u"}, 1, 0},
      // After a lone Esc, or inside a sequence the key cuts short: the Esc
      // (and what came of the sequence) is the program's, the key is not.
      {{"\x1b", "\x1d"}, 1, 0},
      {{"\x1b\x1d"}, 0, 1},
      {{"\x1b["}, -1, 0},
      {{"\x1b[", "\x1d"}, 1, 0},
      {{"\x1b[1;5", "\x1d"}, 1, 0},
      {{"\x1bO\x1d"}, 0, 2},
      {{"\x1b\x1b\x1dq"}, 0, 2},
      // Inside a paste, split anywhere, it is still text.
      {{"\x1b[200~\x1b\x1d\x1b[201~"}, -1, 0},
      {{"\x1b[200~\x1b[", "\x1d\x1b[201~", "\x1b\x1d"}, 2, 1},
  };
  for (const auto& c : cases) {
    HotkeyScanner s(FallbackHotkey{});
    int foundIn = -1;
    std::size_t before = 0;
    for (std::size_t i = 0; i < c.reads.size() && foundIn < 0; ++i) {
      bool found = false;
      const std::size_t n = s.scan(c.reads[i], found);
      if (found) {
        foundIn = static_cast<int>(i);
        before = n;
      } else {
        EXPECT_EQ(n, c.reads[i].size());
      }
    }
    EXPECT_EQ(foundIn, c.foundIn) << testing::PrintToString(c.reads);
    if (c.foundIn >= 0) {
      EXPECT_EQ(before, c.before) << testing::PrintToString(c.reads);
    }
  }
}

TEST(ResidentKernel, SwapSpaceRule) {
  const struct {
    uint64_t free, cluster, image;
    int result;
  } cases[] = {
      {1u << 20, 4096, 1u << 20, 0},  // 1 MB or more is always enough
      {900'000, 4096, 100'000, 0},
      {208'192, 4096, 100'000, 0},  // exactly two images beyond two clusters
      {208'191, 4096, 100'000, -3},
      {4000, 4096, 10, -3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SwapSpaceResult(c.free, c.cluster, c.image), c.result) << c.free << " " << c.image;
  }
}

TEST(ResidentKernel, PopUpDescriptionFromTheRelay) {
  const auto s = ParsePopUpStart("3 0 0 12 40 6 7 /run/user/1000/travlex-1000/zept 1.sock");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->report.videoMode, 3);
  EXPECT_EQ(s->report.cursorRow, 12);
  EXPECT_EQ(s->report.cursorColumn, 40);
  EXPECT_EQ(s->report.cursorStart, 6);
  EXPECT_EQ(s->socketPath, "/run/user/1000/travlex-1000/zept 1.sock");
  EXPECT_FALSE(s->terminal);  // a relay that hands on nothing: TRAVLEX asks the terminal itself
  EXPECT_FALSE(ParsePopUpStart("3 0 0 12"));
  EXPECT_FALSE(ParsePopUpStart("3 0 0 12 40 6 7"));
  EXPECT_FALSE(ParsePopUpStart("garbage"));
}

// The relay hands on what it learned of the terminal, so that the pop-up
// asks it nothing.
TEST(ResidentKernel, PopUpDescriptionCarriesTheTerminalsFacts) {
  const struct {
    const char* line;
    KnownTerminal facts;
  } cases[] = {
      {"7 0 0 24 0 6 7 1 1 0 /tmp/travlex-0/zept.sock", {true, {true, Palette::Ansi16}}},
      {"3 0 0 0 0 0 7 0 0 1 /tmp/travlex-0/zept.sock", {false, {false, Palette::TrueColor}}},
  };
  for (const auto& c : cases) {
    const auto s = ParsePopUpStart(c.line);
    ASSERT_TRUE(s) << c.line;
    ASSERT_TRUE(s->terminal) << c.line;
    EXPECT_EQ(*s->terminal, c.facts) << c.line;
    EXPECT_EQ(s->socketPath, "/tmp/travlex-0/zept.sock") << c.line;
  }
}

TEST(ResidentKernel, FallbackKeyNamedOnlyWhereChordsAreNotSeen) {
  ::unsetenv("TRAVLEX_FALLBACK_HOTKEY");
  TerminalResidentKernel kernel("/nonexistent/TRAVLEX.EXE", std::nullopt);
  EXPECT_EQ(kernel.fallbackKeyName(), "Ctrl+]");
  kernel.setChordsSeen(true);
  EXPECT_EQ(kernel.fallbackKeyName(), "");
  kernel.setChordsSeen(false);
  EXPECT_EQ(kernel.fallbackKeyName(), "Ctrl+]");
}

}  // namespace
}  // namespace travlex
